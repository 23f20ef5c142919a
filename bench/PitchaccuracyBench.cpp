// Pitch accuracy on voices with known truth, clean and as real recordings bring them.
//
// 1. Clean voices from 70 to 500 Hz (tests/support/Voicesources.h: five vowels of 1.2 s each, gliding up four
//    semitones with 30 cents of vibrato, 0.5 % jitter, 4 % shimmer), one F0 analysis of the whole sound:
//    voiced share (score >= 0.7, what the chart draws), gross errors (> 20 % off), halved, median cents;
//    the whole-lag search (the direct formula) beside the analyzer and, when installed, praat's
//    "To Pitch (ac)".
// 2. A man's, a woman's and a child's voice (the five vowels rising four semitones with vibrato, from each
//    source of the test voices: the Rosenberg pulse through a cascade, the LF source through a cascade of
//    natural resonances and through the parallel tract) cut into words with pauses, through the conditions
//    of tests/support/Voiceconditions.h, analysed as a finished take is (the F0 pass with the settings'
//    defaults: 10 ms, 60 .. 1000 Hz, 35 dB). Per source, speaker and condition, over the frames whose
//    analysis window lies wholly in speech or wholly in a pause:
//      found  voiced frames drawn (%)          false  pause frames drawn (%)
//      gross  drawn voiced frames > 20 % off   oct    of them at 1/2, 2 or 3 times the truth
//      cents  median error of the others
//    The "before" column is the analysis as it was before the high-pass and the voicing and sub-harmonic
//    checks, over all speakers of the Rosenberg source (measured once on these voices, kept below); praat
//    beside them when it is installed.
// 3. Sounds without a voice alone (a noise floor, DC, hum, noise): the share of frames drawn.
// 4. Speed of the F0 pass over all the voices of part 2, in multiples of real time.
// 5. A vowel fading into breath through a narrow first formant (tests/support/Voicesources.h: /a/, /u/ and
//    /i/ at 113 Hz, starting at 22 positions across a hop), the F0 pass: of the frames centred after the
//    last pulse, those drawn, those drawn beyond one longest period (16.7 ms) and those drawn more than
//    20 % off the voice's pitch (the ringing of the last pulse read at the formant).

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "Benchwave.h"
#include "Fzeroreference.h"
#include "Klattgrid.h"
#include "Signals.h"
#include "analysis/Fzero.h"
#include "analysis/Fzeropass.h"
#include "analysis/Soundstreamwindowing.h"
#include "sound/Soundmemorystream.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"

using namespace vowelscope;
namespace tv = vowelscope::testvoices;
namespace {

constexpr unsigned kHop = 110;
constexpr int kMinHz = 60;
constexpr int kMaxHz = 1000;
constexpr unsigned kHalfWindow = 11025 / kMinHz;  // the analysis frame reaches this far either side

struct Track {
  std::vector<double> frequency;  // 0: no pitch
  std::vector<double> score;
};

Track WholeLag(std::vector<int16_t>& samples) {
  SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), testsignals::MonoFormat());
  SoundStreamWindowing windowing(view);
  windowing.SetShift(kHop);
  windowing.SetWindowLength(2 * (11025 / kMinHz));
  unsigned frames = 0;
  windowing.Begin(0, 0, frames);
  Track t;
  for (unsigned i = 0; i < frames; ++i) {
    const double* x = nullptr;
    windowing.Next(x);
    FZeroValue v = reference::Frame(x, 2 * (11025 / kMinHz), 11025 / kMaxHz, 11025 / kMinHz, 11025.0);
    t.frequency.push_back(v.frequency);
    t.score.push_back(v.score);
  }
  return t;
}

Track Analyzer(std::vector<int16_t>& samples) {
  SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), testsignals::MonoFormat());
  FZeroAnalyzer analyzer;
  analyzer.SetMinFrequency(kMinHz);
  analyzer.SetMaxFrequency(kMaxHz);
  auto result = analyzer.Analyze(view, 0, 0);
  Track t;
  for (const auto& v : result->values) {
    t.frequency.push_back(v.frequency);
    t.score.push_back(v.score);
  }
  return t;
}

// The take's F0 as the program computes it after a recording.
Track Pass(const std::vector<int16_t>& samples) {
  ProgressCallbackContainer progress;
  auto result = RunFZeroPass(samples.data(), static_cast<unsigned>(samples.size()), testsignals::MonoFormat(),
                             FZeroPassSettings{}, progress);
  Track t;
  for (const auto& v : result->values) {
    t.frequency.push_back(v.frequency);
    t.score.push_back(v.score);
  }
  return t;
}

// The peer's pitch at the centre of each of our frames (frame k centred at k * hop).
Track Praat(const std::vector<int16_t>& samples, unsigned frames) {
  char folder[] = "/tmp/vowelscope-pitchbench-XXXXXX";
  Track t;
  if (!mkdtemp(folder)) return t;
  const std::string wav = std::string(folder) + "/voice.wav";
  const std::string script = std::string(folder) + "/pitch.praat";
  const std::string output = std::string(folder) + "/pitch.txt";
  bench::WriteWave(wav, samples);
  {
    std::ofstream s(script);
    s << "sound = Read from file: \"" << wav << "\"\n"
      << "pitch = To Pitch (ac): 0.01, " << kMinHz << ", 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, " << kMaxHz << "\n"
      << "for i from 0 to " << frames - 1 << "\n"
      << "  f = Get value at time: i * " << kHop << " / 11025, \"Hertz\", \"linear\"\n"
      << "  appendInfoLine: f\n"
      << "endfor\n";
  }
  const std::string command = "praat --run '" + script + "' > '" + output + "' 2>/dev/null";
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
      const double f = std::atof(line.c_str());  // "--undefined--" reads as 0
      t.frequency.push_back(f);
      t.score.push_back(f > 0.0 ? 1.0 : 0.0);
    }
  }
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  return t;
}

bool Drawn(const Track& t, size_t i) { return i < t.frequency.size() && t.score[i] >= kVoicedScore && t.frequency[i] > 0.0; }

// 1. The clean sweep.
struct SweepFigures {
  double voiced = 0.0, gross = 0.0, halved = 0.0, cents = 0.0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

SweepFigures MeasureSweep(const Track& t, const tv::Voice& voice) {
  SweepFigures fig;
  std::vector<double> cents;
  unsigned inside = 0, voiced = 0, gross = 0, halved = 0;
  const size_t frames = t.frequency.size();
  for (size_t i = 2; i + 2 < frames; ++i) {
    ++inside;
    if (t.score[i] < kVoicedScore) continue;
    ++voiced;
    const double ratio = t.frequency[i] / voice.F0At(static_cast<double>(i * kHop));
    if (std::fabs(ratio - 1.0) > 0.2) {
      ++gross;
      if (ratio > 0.4 && ratio < 0.6) ++halved;
    } else {
      cents.push_back(std::fabs(1200.0 * std::log2(ratio)));
    }
  }
  fig.voiced = 100.0 * voiced / std::max(1u, inside);
  fig.gross = 100.0 * gross / std::max(1u, voiced);
  fig.halved = 100.0 * halved / std::max(1u, voiced);
  fig.cents = Median(cents);
  return fig;
}

// 2. A take with pauses.
struct Figures {
  unsigned voicedFrames = 0, found = 0, pauseFrames = 0, falseDrawn = 0, gross = 0, octave = 0;
  std::vector<double> cents;

  void Add(const Figures& o) {
    voicedFrames += o.voicedFrames;
    found += o.found;
    pauseFrames += o.pauseFrames;
    falseDrawn += o.falseDrawn;
    gross += o.gross;
    octave += o.octave;
    cents.insert(cents.end(), o.cents.begin(), o.cents.end());
  }
};

Figures Measure(const Track& t, const std::vector<float>& truth) {
  Figures fig;
  for (size_t i = 0; i < t.frequency.size(); ++i) {
    const size_t centre = i * kHop;
    if (centre < kHalfWindow || centre + kHalfWindow >= truth.size()) continue;
    bool anyVoiced = false, anyPause = false;
    for (size_t n = centre - kHalfWindow; n <= centre + kHalfWindow; n += 5) {
      (truth[n] > 0.0f ? anyVoiced : anyPause) = true;
    }
    if (anyVoiced && anyPause) continue;  // the window straddles a word's edge
    if (anyPause) {
      ++fig.pauseFrames;
      if (Drawn(t, i)) ++fig.falseDrawn;
      continue;
    }
    ++fig.voicedFrames;
    if (!Drawn(t, i)) continue;
    ++fig.found;
    const double ratio = t.frequency[i] / truth[centre];
    if (std::fabs(ratio - 1.0) > 0.2) {
      ++fig.gross;
      for (double multiple : {0.5, 2.0, 3.0}) {
        if (std::fabs(ratio / multiple - 1.0) < 0.1) ++fig.octave;
      }
    } else {
      fig.cents.push_back(std::fabs(1200.0 * std::log2(ratio)));
    }
  }
  return fig;
}

double Share(unsigned part, unsigned whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

std::string Row(const Figures& f) {
  char text[80];
  std::snprintf(text, sizeof text, "%5.1f %5.1f %5.1f %5.1f %5.1f", Share(f.found, f.voicedFrames),
                Share(f.falseDrawn, f.pauseFrames), Share(f.gross, f.found), Share(f.octave, f.found),
                Median(f.cents));
  return text;
}

struct Condition {
  const char* name;
  std::function<bool(tv::Conditioned&)> apply;  // false: not available here (lame missing)
};

std::vector<Condition> Conditions() {
  return {
      {"clean, floor 50 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); return true; }},
      {"floor 35 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 35.0); return true; }},
      {"floor 55 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 55.0); return true; }},
      {"DC 1.5 %", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); tv::AddDcOffset(v, 0.015); return true; }},
      {"hum 50 Hz -30 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); tv::AddHum(v, 50.0, 30.0); return true; }},
      {"hum 60 Hz -30 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); tv::AddHum(v, 60.0, 30.0); return true; }},
      {"breath -25 dB", [](tv::Conditioned& v) { tv::AddBreath(v, 25.0); tv::AddNoiseFloor(v, 50.0); return true; }},
      {"creak (last 25 %)", [](tv::Conditioned& v) { tv::AddCreak(v, 0.25); tv::AddNoiseFloor(v, 50.0); return true; }},
      {"white 20 dB SNR", [](tv::Conditioned& v) { tv::AddWhiteNoise(v, 20.0); return true; }},
      {"white 10 dB SNR", [](tv::Conditioned& v) { tv::AddWhiteNoise(v, 10.0); return true; }},
      {"babble 20 dB SNR", [](tv::Conditioned& v) { tv::AddBabble(v, 20.0); return true; }},
      {"babble 10 dB SNR", [](tv::Conditioned& v) { tv::AddBabble(v, 10.0); return true; }},
      {"room, RT60 0.4 s", [](tv::Conditioned& v) { tv::AddReverberation(v, 0.4); tv::AddNoiseFloor(v, 50.0); return true; }},
      {"phone 300-3400 Hz", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); tv::PhoneBand(v); return true; }},
      {"MP3 64 kbit/s", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 50.0); return tv::Mp3(v, 64); }},
  };
}

// The analysis before the voicing and sub-harmonic checks, measured once on these voices (all speakers
// together): found, false, gross, oct, cents. To measure it again, build this bench against src/ of commit
// dc94801, the last without them: its analyzer columns then read these figures.
const std::map<std::string, const char*> kBefore = {
    {"clean, floor 50 dB", " 99.3   0.0   0.0   0.0   2.7"},
    {"floor 35 dB", " 99.3   4.2   0.0   0.0   2.6"},
    {"floor 55 dB", " 99.3   0.0   0.0   0.0   2.7"},
    {"DC 1.5 %", " 99.3   4.2   0.0   0.0   2.7"},
    {"hum 50 Hz -30 dB", " 99.3 100.0   0.0   0.0   2.7"},
    {"hum 60 Hz -30 dB", " 99.3 100.0   0.0   0.0   2.7"},
    {"breath -25 dB", " 99.3   0.0   0.0   0.0   2.7"},
    {"creak (last 25 %)", " 85.7   2.4   1.9   0.3   3.0"},
    {"white 20 dB SNR", " 99.3   0.0   0.0   0.0   2.7"},
    {"white 10 dB SNR", " 99.1   0.0   0.0   0.0   3.4"},
    {"babble 20 dB SNR", " 99.3  75.5   0.0   0.0   2.9"},
    {"babble 10 dB SNR", " 99.1  75.6   0.0   0.0   4.6"},
    {"room, RT60 0.4 s", " 99.2  28.6   0.0   0.0   3.0"},
    {"phone 300-3400 Hz", " 99.4   0.0   3.6   3.6   2.7"},
    {"MP3 64 kbit/s", " 99.3   0.0   0.0   0.0   2.7"},
};

// The same for the sounds without a voice: frames drawn (%) and the highest score.
const std::map<std::string, std::pair<double, double>> kBeforeAlone = {
    {"silence", {0.0, 0.00}},
    {"noise floor 1 % of full scale", {3.7, 0.81}},
    {"DC 1.5 % with a floor", {3.7, 0.81}},
    {"hum 50 Hz, 3 % of full scale", {100.0, 1.00}},
    {"hum 60 Hz with a floor", {99.7, 0.96}},
    {"white noise 10 % of full scale", {3.7, 0.81}},
    {"breath", {0.0, 0.40}},
    {"white noise", {0.0, 0.29}},
    {"fricative burst", {0.0, 0.38}},
};

// Part 5 before the frame's level was taken at its centre: drawn, drawn beyond 16.7 ms, drawn > 20 % off (%).
// To measure it again, build this bench against src/ of commit 1065151.
constexpr double kBeforeTail[3] = {3.0, 0.2, 1.3};

constexpr double kVowelSeconds = 0.9;
constexpr double kRise = 4.0 / 12.0;  // octaves each vowel rises

// A take of a speaker: the five vowels from `family`, rising four semitones with a 30-cent vibrato and
// 0.5 % jitter, cut into words of 0.6 s with pauses of 0.4 s.
tv::Conditioned Take(tv::Family family, tv::Speaker speaker, double f0, unsigned seed) {
  const tv::Voice voice = tv::RisingVowels(family, speaker, f0, f0 * std::pow(2.0, kRise), kVowelSeconds, seed);
  tv::Conditioned take{voice.samples, voice.f0, {}};
  tv::InsertPauses(take, 0.6, 0.4);
  return take;
}

// The same takes from the peer's KlattGrid (its own glottal source and flutter, five natural formants), one
// per speaker in the order given; the truth is the pitch handed to it. Empty when praat is not installed.
std::vector<tv::Conditioned> KlattGridTakes(const std::vector<std::pair<tv::Speaker, double>>& speakers) {
  const auto pitch = [](double f0, double t) {
    return f0 * std::pow(2.0, kRise * t / kVowelSeconds + 0.3 / 12.0 * std::sin(2.0 * tv::kPi * 5.5 * t));
  };
  std::vector<bench::KlattVoice> voices;
  for (const auto& [speaker, f0] : speakers) {
    unsigned seed = 0;
    for (const auto& vowel : tv::JapaneseVowels(speaker)) {
      bench::KlattVoice voice{kVowelSeconds, {}, tv::NaturalResonances(speaker, vowel.f1, vowel.f2, f0),
                              0.4 + 0.05 * (seed++ % 4)};
      for (double t = 0.0; t <= kVowelSeconds + 1e-9; t += 0.005) voice.pitch.emplace_back(t, pitch(f0, t));
      voices.push_back(voice);
    }
  }
  const auto sounds = bench::KlattGridSounds(voices);
  if (sounds.size() != voices.size()) return {};
  std::vector<tv::Conditioned> takes;
  size_t next = 0;
  for (const auto& [speaker, f0] : speakers) {
    tv::Conditioned take;
    for (size_t v = 0; v < tv::JapaneseVowels(speaker).size(); ++v) {
      const auto& sound = sounds[next++];
      take.samples.insert(take.samples.end(), sound.begin(), sound.end());
      for (size_t n = 0; n < sound.size(); ++n) take.f0.push_back(static_cast<float>(pitch(f0, n / tv::kRate)));
    }
    tv::InsertPauses(take, 0.6, 0.4);
    takes.push_back(take);
  }
  return takes;
}

}  // namespace

int main() {
  const bool praat = bench::HavePraat();
  std::printf("1. Clean voices (five vowels x 1.2 s, glide +4 semitones, vibrato 30 cents, jitter 0.5 %%)\n");
  std::printf("per column: voiced %% | gross %% | halved %% | median cents\n\n");
  std::printf("  F0 Hz |        whole-lag search       |           analyzer            %s\n",
              praat ? "|      praat To Pitch (ac)" : "");
  for (double f0 : {70.0, 85.0, 110.0, 140.0, 175.0, 220.0, 260.0, 300.0, 360.0, 430.0, 500.0}) {
    auto voice = tv::RisingVowels(f0, 1.2, static_cast<unsigned>(f0));
    std::printf("  %5.0f", f0);
    for (const SweepFigures& f : {MeasureSweep(WholeLag(voice.samples), voice), MeasureSweep(Analyzer(voice.samples), voice)}) {
      std::printf(" | %5.1f %5.1f %5.1f %6.2f", f.voiced, f.gross, f.halved, f.cents);
    }
    if (praat) {
      const SweepFigures f = MeasureSweep(Praat(voice.samples, static_cast<unsigned>(Analyzer(voice.samples).frequency.size())), voice);
      std::printf(" | %5.1f %5.1f %5.1f %6.2f", f.voiced, f.gross, f.halved, f.cents);
    }
    std::printf("\n");
  }

  std::printf("\n2. Takes with pauses through the conditions of real recordings (the F0 pass, settings' defaults)\n");
  std::printf("per column: found %% | false %% | gross %% | oct %% | median cents\n");
  std::printf("goals: clean found >= 98, false <= 5, gross <= 0.5; phone gross <= 4; 10 dB SNR found >= 93\n\n");
  std::printf("  source            speaker condition          |               analyzer          |                before          %s\n",
              praat ? "|             praat" : "");
  const std::vector<std::pair<tv::Speaker, double>> speakers = {
      {tv::Speaker::Man, 100.0}, {tv::Speaker::Woman, 200.0}, {tv::Speaker::Child, 300.0}};
  // Each source's takes, one per speaker, before any condition.
  struct Source {
    const char* name;
    std::vector<tv::Conditioned> takes;
    bool rosenberg;
  };
  std::vector<Source> sources;
  for (const tv::Family family : {tv::Family::Rosenberg, tv::Family::LfCascade, tv::Family::LfParallel}) {
    Source source{tv::FamilyName(family), {}, family == tv::Family::Rosenberg};
    for (const auto& [speaker, f0] : speakers) source.takes.push_back(Take(family, speaker, f0, static_cast<unsigned>(f0)));
    sources.push_back(source);
  }
  if (praat) {
    Source klatt{"KlattGrid", KlattGridTakes(speakers), false};
    if (klatt.takes.size() == speakers.size()) sources.push_back(klatt);
  }
  double soundSeconds = 0.0, analysisSeconds = 0.0;
  for (const Source& source : sources) {
    for (const Condition& condition : Conditions()) {
      Figures all, allPraat;
      bool available = true;
      for (size_t k = 0; k < speakers.size(); ++k) {
        tv::Conditioned take = source.takes[k];
        if (!condition.apply(take)) {
          available = false;
          break;
        }
        const std::clock_t begin = std::clock();
        const Track t = Pass(take.samples);
        analysisSeconds += static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
        soundSeconds += take.samples.size() / 11025.0;
        const Figures f = Measure(t, take.f0);
        all.Add(f);
        std::printf("  %-17s %-7s %-18s | %s |                                 ", source.name,
                    tv::SpeakerName(speakers[k].first), condition.name, Row(f).c_str());
        if (praat) {
          const Figures p = Measure(Praat(take.samples, static_cast<unsigned>(t.frequency.size())), take.f0);
          allPraat.Add(p);
          std::printf(" | %s", Row(p).c_str());
        }
        std::printf("\n");
      }
      if (!available) {
        std::printf("  %-17s all     %-18s | (not available: lame is missing)\n", source.name, condition.name);
        continue;
      }
      const auto before = source.rosenberg ? kBefore.find(condition.name) : kBefore.end();
      std::printf("  %-17s all     %-18s | %s | %s", source.name, condition.name, Row(all).c_str(),
                  before != kBefore.end() ? before->second : "                               ");
      if (praat) std::printf(" | %s", Row(allPraat).c_str());
      std::printf("\n");
    }
  }

  std::printf("\n3. Without a voice: frames drawn (%%) and the highest score  analyzer  before%s\n",
              praat ? "   praat" : "");
  const size_t count = 3 * 11025;
  const struct {
    const char* name;
    std::function<void(tv::Conditioned&)> apply;
  } alone[] = {
      {"silence", [](tv::Conditioned&) {}},
      {"noise floor 1 % of full scale", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 40.0); }},
      {"DC 1.5 % with a floor", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 45.0); tv::AddDcOffset(v, 0.015); }},
      {"hum 50 Hz, 3 % of full scale", [](tv::Conditioned& v) { tv::AddHum(v, 50.0, 30.0); }},
      {"hum 60 Hz with a floor", [](tv::Conditioned& v) { tv::AddHum(v, 60.0, 30.0); tv::AddNoiseFloor(v, 40.0); }},
      {"white noise 10 % of full scale", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 20.0); }},
      {"breath", [](tv::Conditioned& v) { tv::AddBreath(v, 20.0); }},
      // These two replace the sound (and drop the truth, which says so).
      {"white noise", [](tv::Conditioned& v) { v.samples = tv::WhiteNoise(3.0, 3000.0); v.f0.clear(); }},
      {"fricative burst", [](tv::Conditioned& v) { v.samples = tv::FricativeBurst(3.0, 8000.0); v.f0.clear(); }},
  };
  for (const auto& a : alone) {
    // A reference level of full scale / 3 for the conditions' "below the peak"; no voice at all.
    tv::Conditioned v{std::vector<int16_t>(count, 0), std::vector<float>(count, 0.0f), {}};
    v.samples[count / 2] = 10000;
    a.apply(v);
    if (v.f0.size() == v.samples.size()) v.samples[count / 2] = static_cast<int16_t>(v.samples[count / 2] - 10000);
    const Track t = Pass(v.samples);
    unsigned drawn = 0;
    double highest = 0.0;
    for (size_t i = 0; i < t.frequency.size(); ++i) {
      drawn += Drawn(t, i) ? 1 : 0;
      highest = std::max(highest, t.score[i]);
    }
    const auto before = kBeforeAlone.find(a.name);
    std::printf("  %-36s %5.1f %5.2f", a.name, Share(drawn, static_cast<unsigned>(t.frequency.size())), highest);
    if (before != kBeforeAlone.end()) {
      std::printf("  %5.1f %5.2f", before->second.first, before->second.second);
    } else {
      std::printf("             ");
    }
    if (praat) {
      const Track p = Praat(v.samples, static_cast<unsigned>(t.frequency.size()));
      unsigned pd = 0;
      for (size_t i = 0; i < p.frequency.size(); ++i) pd += Drawn(p, i) ? 1 : 0;
      std::printf("  %5.1f", Share(pd, static_cast<unsigned>(p.frequency.size())));
    }
    std::printf("\n");
  }

  std::printf("\n4. F0 pass speed over the takes of part 2: %.0f s of sound in %.3f s of CPU time, %.0fx real time (goal >= 2000x)\n",
              soundSeconds, analysisSeconds, soundSeconds / std::max(1e-9, analysisSeconds));
  std::printf("\n5. A vowel fading into breath through a narrow F1 (753 Hz, 70 Hz wide): frames centred after the last pulse\n");
  std::printf("             drawn %%  beyond 16.7 ms %%  > 20 %% off %%\n");
  {
    struct Tail {
      unsigned frames = 0, drawn = 0, late = 0, off = 0;
      void Add(const Track& t, const tv::FadingVowel& v) {
        for (size_t i = 0; i < t.frequency.size(); ++i) {
          const double after = (static_cast<double>(i * kHop) - static_cast<double>(v.lastPulse)) / 11.025;  // ms
          if (after <= 0.0) continue;
          ++frames;
          if (!Drawn(t, i)) continue;
          ++drawn;
          if (after > 1000.0 / kMinHz) ++late;
          if (std::fabs(t.frequency[i] / 113.0 - 1.0) > 0.2) ++off;
        }
      }
    } ours, peer;
    for (const auto& [f1, f2] : {std::pair{753.0, 1385.0}, std::pair{367.0, 1332.0}, std::pair{315.0, 2172.0}}) {
      for (int shift = 0; shift < static_cast<int>(kHop); shift += 5) {
        const tv::FadingVowel v = tv::MakeFadingVowel(f1, f2, 0.15 + shift / 11025.0);
        const Track t = Pass(v.samples);
        ours.Add(t, v);
        if (praat) peer.Add(Praat(v.samples, static_cast<unsigned>(t.frequency.size())), v);
      }
    }
    const auto row = [](const char* name, double drawn, double late, double off) {
      std::printf("  %-10s %7.1f %17.1f %14.1f\n", name, drawn, late, off);
    };
    row("analyzer", Share(ours.drawn, ours.frames), Share(ours.late, ours.frames), Share(ours.off, ours.frames));
    row("before", kBeforeTail[0], kBeforeTail[1], kBeforeTail[2]);
    if (praat) row("praat", Share(peer.drawn, peer.frames), Share(peer.late, peer.frames), Share(peer.off, peer.frames));
  }
  return 0;
}
