#include "Formantscoring.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Formanttrack.h"
#include "Klattgrid.h"
#include "Signals.h"
#include "analysis/Formantanalyzer.h"
#include "analysis/Harmonicformants.h"
#include "analysis/Windowfunction.h"
#include "sound/Wavefilestream.h"

namespace vowelscope::formantbench {

Track Analyse(const std::vector<int16_t>& samples, bool autoOrder) {
  FormantAnalyzer analyzer;
  formanttest::PrepareAsRecording(analyzer, autoOrder);
  Track t;
  std::vector<double> frame(kBlock);
  for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    double power = 0.0, f[8], b[8];
    analyzer.Analyze(frame.data(), power, f, b);
    t.f1.push_back(f[0]);
    t.f2.push_back(f[1]);
  }
  return t;
}

// The median over the middle 60 % of the blocks: the voice's start and end are left out.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  if (v.size() > 5) v = std::vector<double>(v.begin() + v.size() / 5, v.end() - v.size() / 5);
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void Totals::Add(double e1, double e2) {
  f1Sum += std::fabs(e1);
  f2Sum += std::fabs(e2);
  f1Worst = std::max(f1Worst, std::fabs(e1));
  f2Worst = std::max(f2Worst, std::fabs(e2));
  ++count;
}

void Totals::Print(const char* name) const {
  std::printf("  %-10s F1 mean %5.2f %%, worst %5.2f %%;  F2 mean %5.2f %%, worst %5.2f %%\n", name, f1Sum / count,
              f1Worst, f2Sum / count, f2Worst);
}

// The peer's Burg formants of each sound (frames of 25 ms, four formants below the ceiling given per sound):
// per sound its F1 and F2 frame by frame, 0 where praat found none. Empty when praat is not installed or fails.
std::vector<Track> PeerTracks(const std::vector<std::vector<int16_t>>& sounds, const std::vector<double>& ceilings) {
  if (!bench::HavePraat()) return {};
  char folder[] = "/tmp/vowelscope-formantbench-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string dir = folder;
  std::ofstream script(dir + "/burg.praat");
  for (size_t k = 0; k < sounds.size(); ++k) {
    const std::string name = dir + "/" + std::to_string(k) + ".wav";
    {
      WaveFileStream out(name, testsignals::MonoFormat(), SoundFileStream::ModeCreate);
      int written = 0;
      out.Write(sounds[k].data(), static_cast<unsigned>(sounds[k].size()), &written);
    }
    script << "sound = Read from file: \"" << name << "\"\n"
           << "formant = To Formant (burg): 0.025, 4, " << ceilings[k] << ", 0.025, 50\n"
           << "n = Get number of frames\n"
           << "line$ = \"\"\n"
           << "for i to n\n"
           << "  t = Get time from frame number: i\n"
           << "  f1 = Get value at time: 1, t, \"hertz\", \"linear\"\n"
           << "  f2 = Get value at time: 2, t, \"hertz\", \"linear\"\n"
           << "  if f1 = undefined\n    f1 = 0\n  endif\n"
           << "  if f2 = undefined\n    f2 = 0\n  endif\n"
           << "  line$ = line$ + \" \" + fixed$(f1, 1) + \" \" + fixed$(f2, 1)\n"
           << "endfor\n"
           << "appendInfoLine: n, line$\n"
           << "removeObject: sound, formant\n";
  }
  script.close();
  std::vector<Track> out;
  if (std::system(("praat --run '" + dir + "/burg.praat' > '" + dir + "/burg.txt' 2>/dev/null").c_str()) == 0) {
    std::ifstream in(dir + "/burg.txt");
    size_t frames = 0;
    while (out.size() < sounds.size() && in >> frames) {
      Track t;
      double f1 = 0.0, f2 = 0.0;
      for (size_t i = 0; i < frames && in >> f1 >> f2; ++i) {
        t.f1.push_back(f1);
        t.f2.push_back(f2);
      }
      if (t.f1.size() != frames) break;
      out.push_back(t);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  if (out.size() != sounds.size()) out.clear();
  return out;
}

// The ceiling a phonetician gives the peer's Burg analysis per speaker.
double PeerCeiling(testvoices::Speaker s) { return s == testvoices::Speaker::Man ? 5000.0 : 5500.0; }

// Per sound the median F1 and F2 of the peer's frames over the middle 60 %, as for the blocks (frames without
// a formant left out); empty when praat is not installed or fails.
std::vector<std::pair<double, double>> PeerFormants(const std::vector<std::vector<int16_t>>& sounds,
                                                    const std::vector<double>& ceilings) {
  std::vector<std::pair<double, double>> out;
  for (const Track& t : PeerTracks(sounds, ceilings)) {
    auto voiced = [](std::vector<double> v) {
      if (v.size() > 5) v = std::vector<double>(v.begin() + v.size() / 5, v.end() - v.size() / 5);
      v.erase(std::remove(v.begin(), v.end(), 0.0), v.end());
      if (v.empty()) return 0.0;
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    out.emplace_back(voiced(t.f1), voiced(t.f2));
  }
  return out;
}

// Per speaker and vowel, at each pitch, the F1 and F2 errors of each method; then per method the mean and
// worst over the source, and how many vowels are more than 15 % off.
void SourceTable(const char* title, const std::vector<Sample>& samples, const std::vector<Method>& methods,
                 std::vector<Totals>& overall) {
  std::printf("%s: F1 / F2 error in per cent (median of the middle 60 %% of blocks), per pitch:", title);
  for (const Method& m : methods) std::printf("  [%s]", m.name);
  std::printf("%s\n", bench::HavePraat() ? "  [peer's Burg]" : "");
  std::vector<Totals> totals(methods.size());
  std::vector<int> far(methods.size(), 0);
  std::vector<int> blocksNear(methods.size(), 0), blocks(methods.size(), 0);
  std::vector<std::vector<std::pair<double, double>>> errors(methods.size());
  std::vector<std::vector<int16_t>> sounds;
  std::vector<double> ceilings;
  for (const Sample& s : samples) {
    sounds.push_back(s.samples);
    ceilings.push_back(PeerCeiling(s.speaker));
  }
  const auto peer = PeerFormants(sounds, ceilings);
  for (size_t m = 0; m < methods.size(); ++m) {
    for (const Sample& s : samples) {
      const Track t = methods[m].analyse(s.samples);
      const double e1 = 100.0 * (Median(t.f1) / s.vowel.f1 - 1.0), e2 = 100.0 * (Median(t.f2) / s.vowel.f2 - 1.0);
      totals[m].Add(e1, e2);
      overall[m].Add(e1, e2);
      far[m] += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
      errors[m].emplace_back(e1, e2);
      // Block by block over the middle 60 %: what the live trail shows.
      for (size_t k = t.f1.size() / 5; k < t.f1.size() - t.f1.size() / 5; ++k) {
        ++blocks[m];
        blocksNear[m] += std::fabs(t.f1[k] / s.vowel.f1 - 1.0) <= 0.2 && std::fabs(t.f2[k] / s.vowel.f2 - 1.0) <= 0.2;
      }
    }
  }
  // Rows: speaker and vowel, in the order they first come; columns: pitch, then method.
  auto sameRow = [](const Sample& a, const Sample& b) {
    return a.speaker == b.speaker && std::string(a.vowel.name) == b.vowel.name;
  };
  size_t nameWidth = 0;
  for (const Sample& s : samples) nameWidth = std::max(nameWidth, std::string(s.vowel.name).size());
  for (size_t k = 0; k < samples.size(); ++k) {
    const Sample& s = samples[k];
    if (std::any_of(samples.begin(), samples.begin() + k, [&](const Sample& o) { return sameRow(o, s); })) continue;
    std::printf("  %-5s /%s/%*s %4.0f %4.0f |", testvoices::SpeakerName(s.speaker), s.vowel.name,
                static_cast<int>(nameWidth - std::string(s.vowel.name).size()), "", s.vowel.f1, s.vowel.f2);
    for (size_t at = k; at < samples.size(); ++at) {
      if (!sameRow(samples[at], s)) continue;
      std::printf(" %3.0f%c", samples[at].f0, samples[at].vibrato ? '~' : ':');
      for (size_t m = 0; m < methods.size(); ++m) {
        const auto& e = errors[m][at];
        std::printf(" %+6.1f %+6.1f%s", e.first, e.second, m + 1 < methods.size() || !peer.empty() ? " /" : " |");
      }
      if (!peer.empty()) {
        std::printf(" %+6.1f %+6.1f |", 100.0 * (peer[at].first / s.vowel.f1 - 1.0),
                    100.0 * (peer[at].second / s.vowel.f2 - 1.0));
      }
    }
    std::printf("\n");
  }
  for (size_t m = 0; m < methods.size(); ++m) {
    totals[m].Print(methods[m].name);
    std::printf("             %d of %zu vowels more than 15 %% off; %.1f %% of the blocks with F1 and F2 within 20 %%\n",
                far[m], samples.size(), 100.0 * blocksNear[m] / std::max(1, blocks[m]));
  }
  if (!peer.empty()) {
    Totals burg;
    int burgFar = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
      const double e1 = 100.0 * (peer[k].first / samples[k].vowel.f1 - 1.0);
      const double e2 = 100.0 * (peer[k].second / samples[k].vowel.f2 - 1.0);
      burg.Add(e1, e2);
      burgFar += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
    }
    burg.Print("peer Burg");
    std::printf("             %d of %zu vowels more than 15 %% off\n", burgFar, samples.size());
  }
  std::printf("\n");
}

// The automatic analysis on its own, as the recording runs it: `choose` picks among several models per
// block (the method now), off it is the single model per path it used to be; `followTilt` as the low path.
Track AnalyseHarmonic(const std::vector<int16_t>& samples, bool choose, bool followTilt, bool closedPhase,
                      bool sourcePhase) {
  HarmonicFormants analysis;
  analysis.Prepare(kBlock);
  analysis.SetFollowTilt(followTilt);
  analysis.SetChooseModel(choose);
  analysis.SetClosedPhase(closedPhase);
  analysis.SetSourcePhase(sourcePhase);
  Track t;
  std::vector<double> frame(kBlock);
  for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    t.f1.push_back(f[0]);
    t.f2.push_back(f[1]);
  }
  return t;
}

Track AnalyseOld(const std::vector<int16_t>& samples) { return AnalyseHarmonic(samples, false); }
Track AnalyseNew(const std::vector<int16_t>& samples) { return AnalyseHarmonic(samples, true); }
Track AnalyseFixedLift(const std::vector<int16_t>& samples) { return AnalyseHarmonic(samples, false, false); }

// The vowels of a source that the new method reads more than 15 % off, again with the same resonances sampled
// at the same harmonics from a smooth source (TestVoices' HarmonicVowel: no glottal pulse shape, no noise) of
// -6 and -12 dB per octave. Where those read right, the miss comes from the source's own shape at the lowest
// harmonics, which an envelope fit cannot tell from F1; where they do not, from the fit itself. And where the
// two smooth slopes read far apart, the harmonics alone do not fix F1 at that pitch.
void SourceShapeTable(const char* source, const std::vector<Sample>& samples) {
  std::printf("%s, the vowels more than 15 %% off (new): F1 / F2 error in per cent from the source itself | from "
              "smooth sources of -6 and -12 dB per octave\n", source);
  int shown = 0;
  for (const Sample& s : samples) {
    auto errors = [&](const std::vector<int16_t>& sound) {
      const Track t = AnalyseNew(sound);
      return std::make_pair(100.0 * (Median(t.f1) / s.vowel.f1 - 1.0), 100.0 * (Median(t.f2) / s.vowel.f2 - 1.0));
    };
    const auto own = errors(s.samples);
    if (std::fabs(own.first) <= 15.0 && std::fabs(own.second) <= 15.0) continue;
    std::printf("  %-5s /%s/ %4.0f %4.0f at %3.0f Hz%s: %+6.1f %+6.1f |", testvoices::SpeakerName(s.speaker),
                s.vowel.name, s.vowel.f1, s.vowel.f2, s.f0, s.vibrato ? " (sung)" : "", own.first, own.second);
    for (const double slope : {-6.0, -12.0}) {
      const auto smooth = errors(testvoices::HarmonicVowel(s.formants, s.f0Start, s.f0End, s.seconds, slope));
      std::printf(" %+6.1f %+6.1f", smooth.first, smooth.second);
    }
    std::printf("\n");
    ++shown;
  }
  if (shown == 0) std::printf("  none\n");
  std::printf("\n");
}

}  // namespace vowelscope::formantbench
