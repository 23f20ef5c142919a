// Formant accuracy on voices with known truth from several independent sources (tests/support/Voicesources.h):
// the Rosenberg pulse through four resonances, the LF source (Rd 0.5 to 2.7, with aspiration) through a
// cascade of five resonances with natural bandwidths, the same through a parallel tract with random formant
// levels, and, when praat is installed, the peer's KlattGrid with the same formants. Each source gives the
// five Japanese vowels of a man (95, 125, 165 Hz), a woman (175, 225, 300 Hz) and a child (240, 300,
// 400 Hz), 0.8 s each, the pitch falling by 8 %. Per source one table: per speaker and vowel, at each pitch,
// the F1 and F2 errors of the median over the middle 60 % of the 25 ms blocks, for the analysis as it was
// (one model per path: "old") and as it is (a doubtful block's answer checked against further models:
// "new"), and when praat is installed its To Formant (burg) with the ceiling a phonetician would give each
// speaker (5000 Hz for the man, 5500 Hz for the woman and the child) and four formants as an independent
// reference; then mean and worst per method and the vowels more than 15 % off. A method is judged by its
// worst source. Then every source's voices under the conditions of real recordings (tests/support/
// Voiceconditions.h: a room's noise floor, noise, babble, DC, hum, a room, a phone line, a file of 8 kHz, a
// call kept in one, MP3), the peer's Burg reading beside them where praat is installed (where a miss is beyond
// any all-pole reading); the vowels
// more than 15 % off read again from the same resonances with a smooth source (where the miss comes from:
// the source's shape or the fit); every LF cascade vowel once per voice quality from pressed to breathy; the
// high voices with and without the closed phase, and with and without the first harmonics' phases, asked; a
// 2-second /a/ -> /i/ glide of each speaker (the blocks where F1 or F2 moves by more than 15 % from the last
// one; the peer's frames too), and the Rosenberg vowels at the typical pitches with the spectrum tilted by
// -6, 0 and +6 dB per octave.
// With --heldout it scores only the held-out voices instead (Formantheldout.h), which are for checking the
// analysis, never for setting it. With --vowels and a condition's name ("noise floor 35 dB") it lists, per source,
// the vowels that condition moves, clean beside under it: where to start tracing what it changes.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Formantheldout.h"
#include "Formantscoring.h"
#include "Formanttrack.h"
#include "Klattgrid.h"
#include "Signals.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "analysis/Formantanalyzer.h"
#include "analysis/Harmonicformants.h"
#include "analysis/Windowfunction.h"
#include "sound/Wavefilestream.h"
#include "sound/Recordingformat.h"

using namespace vowelscope;
using namespace vowelscope::formantbench;
namespace {

// The pitches each speaker's vowels are spoken at: low, typical, high, and for women and children the top of
// the range, where F1 and F2 of the back vowels lie within a few harmonics of each other.
std::vector<double> Pitches(testvoices::Speaker s) {
  switch (s) {
    case testvoices::Speaker::Man: return {95.0, 125.0, 165.0};
    case testvoices::Speaker::Woman: return {175.0, 225.0, 300.0};
    case testvoices::Speaker::Child: return {240.0, 300.0, 400.0};
  }
  return {};
}

constexpr double kSeconds = 0.8;
constexpr size_t kLeadInBlocks = 12;  // the silence before each conditioned voice, 0.3 s
constexpr double kFall = 0.04;  // the pitch falls from 4 % above the stated F0 to 4 % below it
const double kRds[] = {0.5, 1.0, 1.6, 2.2, 2.7, 0.8, 1.3};

std::vector<Sample> FamilySamples(testvoices::Family family) {
  std::vector<Sample> out;
  unsigned seed = 1;
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    for (const double f0 : Pitches(speaker)) {
      for (const auto& vowel : testvoices::JapaneseVowels(speaker)) {
        const double rd = kRds[seed % std::size(kRds)];
        const auto recipe = testvoices::VowelRecipe(family, speaker, vowel, f0 * (1.0 + kFall), f0 * (1.0 - kFall),
                                                    kSeconds, rd, seed);
        ++seed;
        out.push_back({speaker, vowel, f0, testvoices::Synthesize(recipe).samples, recipe.formants, recipe.f0Start,
                       recipe.f0End, kSeconds});
      }
    }
  }
  return out;
}

// The same vowels from the peer's KlattGrid with the natural bandwidths, the open phase varied from vowel to
// vowel; empty when praat is not installed.
std::vector<Sample> KlattGridSamples() {
  std::vector<Sample> out;
  std::vector<bench::KlattVoice> voices;
  unsigned seed = 1;
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    for (const double f0 : Pitches(speaker)) {
      for (const auto& vowel : testvoices::JapaneseVowels(speaker)) {
        const auto formants = testvoices::NaturalResonances(speaker, vowel.f1, vowel.f2, f0);
        voices.push_back({kSeconds, {{0.0, f0 * (1.0 + kFall)}, {kSeconds, f0 * (1.0 - kFall)}}, formants,
                          0.4 + 0.05 * (seed % 6)});
        out.push_back({speaker, vowel, f0, {}, formants, f0 * (1.0 + kFall), f0 * (1.0 - kFall), kSeconds});
        ++seed;
      }
    }
  }
  const auto sounds = bench::KlattGridSounds(voices);
  if (sounds.size() != out.size()) return {};
  for (size_t k = 0; k < out.size(); ++k) out[k].samples = sounds[k];
  return out;
}

int Jumps(const Track& t) {
  int jumps = 0;
  for (size_t k = 2; k < t.f1.size(); ++k) {
    const bool f1 = t.f1[k - 1] > 0 && std::fabs(t.f1[k] / t.f1[k - 1] - 1.0) > 0.15;
    const bool f2 = t.f2[k - 1] > 0 && std::fabs(t.f2[k] / t.f2[k - 1] - 1.0) > 0.15;
    jumps += f1 || f2;
  }
  return jumps;
}

// The high voices of a source (F0 from 165 Hz) by the method with and without one of its steps asked (the closed
// phase, or with `phases` the first harmonics' phases): F1 and F2 mean and worst, and the vowels more than 15 % off.
void StepLine(const char* title, const std::vector<Sample>& samples, bool phases) {
  std::printf("  %-18s", title);
  for (const bool asked : {false, true}) {
    Totals t;
    int far = 0;
    for (const Sample& s : samples) {
      if (s.f0 < 165.0) continue;
      const Track track = AnalyseHarmonic(s.samples, true, true, phases || asked, !phases || asked);
      const double e1 = 100.0 * (Median(track.f1) / s.vowel.f1 - 1.0);
      const double e2 = 100.0 * (Median(track.f2) / s.vowel.f2 - 1.0);
      t.Add(e1, e2);
      far += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
    }
    std::printf(" | %s %5.1f / %5.1f   %4.1f / %5.1f  %2d", asked ? "asked" : "not asked", t.f1Sum / t.count,
                t.f1Worst, t.f2Sum / t.count, t.f2Worst, far);
  }
  std::printf("\n");
}

struct Condition {
  const char* name;
  std::function<bool(testvoices::Conditioned&)> apply;  // false: not available here (lame missing)
};

// The conditions of real recordings every source's voices are read under.
const std::vector<Condition>& Conditions() {
  namespace tv = testvoices;
  static const std::vector<Condition> conditions = {
      {"clean", [](tv::Conditioned&) { return true; }},
      {"noise floor 45 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 45.0); return true; }},
      {"noise floor 35 dB", [](tv::Conditioned& v) { tv::AddNoiseFloor(v, 35.0); return true; }},
      {"white noise 30 dB SNR", [](tv::Conditioned& v) { tv::AddWhiteNoise(v, 30.0); return true; }},
      {"white noise 15 dB SNR", [](tv::Conditioned& v) { tv::AddWhiteNoise(v, 15.0); return true; }},
      {"babble 15 dB SNR", [](tv::Conditioned& v) { tv::AddBabble(v, 15.0); return true; }},
      {"DC 1.5 %", [](tv::Conditioned& v) { tv::AddDcOffset(v, 0.015); return true; }},
      {"hum 50 Hz -30 dB", [](tv::Conditioned& v) { tv::AddHum(v, 50.0, 30.0); return true; }},
      {"room, RT60 0.4 s", [](tv::Conditioned& v) { tv::AddReverberation(v, 0.4); return true; }},
      {"phone 300-3400 Hz", [](tv::Conditioned& v) { tv::PhoneBand(v); return true; }},
      {"8 kHz file", [](tv::Conditioned& v) { tv::EightKilohertzFile(v); return true; }},
      {"phone call, 8 kHz file", [](tv::Conditioned& v) { tv::PhoneBand(v); tv::EightKilohertzFile(v); return true; }},
      {"MP3 64 kbit/s", [](tv::Conditioned& v) { return tv::Mp3(v, 64); }},
  };
  return conditions;
}

// A vowel as a take under a condition holds it: after a lead-in that the condition fills as it fills a pause (the
// analysis may learn the recording from it). False when the condition is not available here.
bool Conditioned(const Sample& s, const Condition& c, std::vector<int16_t>& sound) {
  testvoices::Conditioned voice{s.samples, std::vector<float>(s.samples.size(), static_cast<float>(s.f0)), {}};
  testvoices::AddLeadIn(voice, (kLeadInBlocks * kBlock + 0.5) / testvoices::kConditionRate);
  if (!c.apply(voice)) return false;
  sound = std::move(voice.samples);
  return true;
}

// A method's F1 and F2 errors, per cent, on a conditioned take's voice (its lead-in left out).
std::pair<double, double> ConditionedErrors(const Sample& s, const Method& m, const std::vector<int16_t>& sound) {
  Track t = m.analyse(sound);
  for (std::vector<double>* v : {&t.f1, &t.f2}) v->erase(v->begin(), v->begin() + std::min(v->size(), kLeadInBlocks));
  return {100.0 * (Median(t.f1) / s.vowel.f1 - 1.0), 100.0 * (Median(t.f2) / s.vowel.f2 - 1.0)};
}

// One source's voices at each speaker's pitches under the conditions of real recordings: per condition the
// F1 and F2 errors of each method over all of them.
void ConditionTable(const char* source, const std::vector<Sample>& samples, const std::vector<Method>& methods) {
  std::printf("Conditions on the %s voices (all speakers and pitches): F1 mean/worst, F2 mean/worst in per cent, "
              "vowels more than 15 %% off\n", source);
  for (const Condition& c : Conditions()) {
    // The methods, then the peer's Burg reading of the same sounds when praat is installed.
    std::vector<Totals> totals(methods.size() + 1);
    std::vector<int> far(methods.size() + 1, 0);
    bool available = true;
    std::vector<std::vector<int16_t>> sounds;
    std::vector<double> ceilings;
    auto add = [&](size_t m, std::pair<double, double> e) {
      totals[m].Add(e.first, e.second);
      far[m] += std::fabs(e.first) > 15.0 || std::fabs(e.second) > 15.0;
    };
    for (const Sample& s : samples) {
      // Only the blocks of the voice are scored.
      std::vector<int16_t> sound;
      if (!Conditioned(s, c, sound)) {
        available = false;
        break;
      }
      for (size_t m = 0; m < methods.size(); ++m) add(m, ConditionedErrors(s, methods[m], sound));
      sound.erase(sound.begin(), sound.begin() + kLeadInBlocks * kBlock);
      sounds.push_back(std::move(sound));
      ceilings.push_back(PeerCeiling(s.speaker));
    }
    if (!available) {
      std::printf("  %-22s skipped (lame is not installed)\n", c.name);
      continue;
    }
    const auto peer = PeerFormants(sounds, ceilings);
    for (size_t k = 0; k < peer.size(); ++k) {
      add(methods.size(), {100.0 * (peer[k].first / samples[k].vowel.f1 - 1.0),
                           100.0 * (peer[k].second / samples[k].vowel.f2 - 1.0)});
    }
    std::printf("  %-22s", c.name);
    for (size_t m = 0; m < totals.size(); ++m) {
      const Totals& t = totals[m];
      if (t.count == 0) continue;
      std::printf(" | %s %5.1f / %5.1f  %5.1f / %5.1f  %2d", m < methods.size() ? methods[m].name : "praat",
                  t.f1Sum / t.count, t.f1Worst, t.f2Sum / t.count, t.f2Worst, far[m]);
    }
    std::printf("\n");
  }
  std::printf("\n");
}

// The vowels of a source that one condition moves: the new method's F1 and F2 errors clean and under the
// condition, for each vowel more than 15 % off under it or moved by more than 3 points by it; where to start
// tracing what the condition changes.
void VowelListing(const char* source, const std::vector<Sample>& samples, const Condition& condition) {
  const Method method = {"new", AnalyseNew};
  std::printf("%s, %s: F1 / F2 error in per cent clean | under it (the vowels it moves or leaves more than 15 %% "
              "off)\n", source, condition.name);
  int shown = 0;
  for (const Sample& s : samples) {
    std::vector<int16_t> clean, under;
    if (!Conditioned(s, Conditions()[0], clean) || !Conditioned(s, condition, under)) {
      std::printf("  skipped (lame is not installed)\n");
      return;
    }
    const auto before = ConditionedErrors(s, method, clean), after = ConditionedErrors(s, method, under);
    const bool off = std::fabs(after.first) > 15.0 || std::fabs(after.second) > 15.0;
    if (!off && std::fabs(after.first - before.first) <= 3.0 && std::fabs(after.second - before.second) <= 3.0)
      continue;
    std::printf("  %-5s /%s/ %4.0f %4.0f at %3.0f Hz: %+6.1f %+6.1f | %+6.1f %+6.1f%s\n",
                testvoices::SpeakerName(s.speaker), s.vowel.name, s.vowel.f1, s.vowel.f2, s.f0, before.first,
                before.second, after.first, after.second, off ? "  *" : "");
    ++shown;
  }
  if (shown == 0) std::printf("  none\n");
  std::printf("\n");
}

// Per tilt and speaker: mean and worst F1 and F2 error of each analysis over the five vowels.
void TiltTable() {
  std::printf("Spectral tilt (typical pitch): F1 mean/worst, F2 mean/worst in per cent\n");
  std::printf("  tilt  speaker |      fixed order 16: F1           F2 |      fixed lift: F1           F2 |"
              "  following tilt: F1           F2\n");
  for (const double tilt : {-6.0, 0.0, 6.0}) {
    for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
      Totals fixed, fixedLift, automatic;
      unsigned seed = 1;
      for (const auto& vowel : testvoices::JapaneseVowels(speaker)) {
        testvoices::VoiceRecipe recipe;
        recipe.f0Start = recipe.f0End = testvoices::TypicalF0(speaker);
        recipe.formants = testvoices::VowelResonances(speaker, vowel.f1, vowel.f2);
        recipe.tilt = tilt;
        recipe.seed = seed++;
        const auto samples = testvoices::Synthesize(recipe).samples;
        auto add = [&](const Track& t, Totals& totals) {
          totals.Add(100.0 * (Median(t.f1) / vowel.f1 - 1.0), 100.0 * (Median(t.f2) / vowel.f2 - 1.0));
        };
        add(Analyse(samples, false), fixed);
        add(AnalyseFixedLift(samples), fixedLift);
        add(Analyse(samples, true), automatic);
      }
      std::printf("  %+4.0f  %-7s |", tilt, testvoices::SpeakerName(speaker));
      for (const Totals* totals : {&fixed, &fixedLift, &automatic})
        std::printf("  %6.2f / %6.2f   %5.2f / %5.2f |", totals->f1Sum / totals->count, totals->f1Worst,
                    totals->f2Sum / totals->count, totals->f2Worst);
      std::printf("\n");
    }
  }
}

// Sounds read one after another as one take by one analysis: per sound, the blocks of the take that lie
// wholly within it.
std::vector<Track> TakeTracks(const std::vector<std::vector<int16_t>>& sounds, const Method& method) {
  std::vector<int16_t> all;
  for (const auto& sound : sounds) all.insert(all.end(), sound.begin(), sound.end());
  const Track whole = method.analyse(all);
  std::vector<Track> tracks;
  size_t start = 0;
  for (const auto& sound : sounds) {
    Track t;
    for (size_t k = (start + kBlock - 1) / kBlock; (k + 1) * kBlock <= start + sound.size(); ++k) {
      t.f1.push_back(whole.f1[k]);
      t.f2.push_back(whole.f2[k]);
    }
    tracks.push_back(t);
    start += sound.size();
  }
  return tracks;
}

// A source's vowels as a speaker records them: the five vowels of a speaker at one pitch in one take, /a/
// first, read by one analysis from start to end, so that what it learns about the voice in one vowel it
// keeps for the next. Per method F1 and F2 mean and worst and the vowels more than 15 % off.
void TakeTable(const char* source, const std::vector<Sample>& samples, const std::vector<Method>& methods) {
  std::printf("  %-18s", source);
  for (const Method& m : methods) {
    Totals totals;
    int far = 0;
    for (size_t from = 0; from < samples.size();) {
      size_t to = from;
      while (to < samples.size() && samples[to].speaker == samples[from].speaker && samples[to].f0 == samples[from].f0)
        ++to;
      std::vector<std::vector<int16_t>> sounds;
      for (size_t k = from; k < to; ++k) sounds.push_back(samples[k].samples);
      const auto tracks = TakeTracks(sounds, m);
      for (size_t k = from; k < to; ++k) {
        const double e1 = 100.0 * (Median(tracks[k - from].f1) / samples[k].vowel.f1 - 1.0);
        const double e2 = 100.0 * (Median(tracks[k - from].f2) / samples[k].vowel.f2 - 1.0);
        totals.Add(e1, e2);
        far += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
      }
      from = to;
    }
    std::printf(" | %s %5.2f / %5.2f  %5.2f / %5.2f  %2d", m.name, totals.f1Sum / totals.count, totals.f1Worst,
                totals.f2Sum / totals.count, totals.f2Worst, far);
  }
  std::printf("\n");
}

// Every LF cascade vowel at every pitch once per voice quality, from pressed (Rd 0.3) to breathy (2.7): the
// source tables give each vowel one Rd, this shows what the voice quality alone does. Each vowel is read on
// its own, and as a speaker records them: the five vowels of a speaker at one pitch in one take, /a/ first,
// read by one analysis from start to end (what the analysis learns about the voice in one vowel it keeps for
// the next). Per Rd and method, F1 and F2 mean and worst and the vowels more than 15 % off, for men, women
// and children.
void VoiceQualityTable(const std::vector<Method>& methods) {
  namespace tv = testvoices;
  std::printf("Voice quality (LF cascade, all vowels and pitches per Rd): F1 mean/worst, F2 mean/worst in per cent, "
              "vowels more than 15 %% off of man, woman, child\n");
  for (const double rd : {0.3, 0.5, 1.0, 1.6, 2.2, 2.7}) {
    for (const bool take : {false, true}) {
      std::vector<Totals> totals(methods.size());
      std::vector<std::array<int, 3>> far(methods.size(), {0, 0, 0});
      unsigned seed = 1;
      for (const auto speaker : {tv::Speaker::Man, tv::Speaker::Woman, tv::Speaker::Child}) {
        for (const double f0 : Pitches(speaker)) {
          const auto vowels = tv::JapaneseVowels(speaker);
          std::vector<std::vector<int16_t>> sounds;
          for (const auto& vowel : vowels) {
            const auto recipe = tv::VowelRecipe(tv::Family::LfCascade, speaker, vowel, f0 * (1.0 + kFall),
                                                f0 * (1.0 - kFall), kSeconds, rd, seed++);
            sounds.push_back(tv::Synthesize(recipe).samples);
          }
          for (size_t m = 0; m < methods.size(); ++m) {
            std::vector<Track> tracks;
            if (take) {
              tracks = TakeTracks(sounds, methods[m]);
            } else {
              for (const auto& sound : sounds) tracks.push_back(methods[m].analyse(sound));
            }
            for (size_t v = 0; v < vowels.size(); ++v) {
              const double e1 = 100.0 * (Median(tracks[v].f1) / vowels[v].f1 - 1.0);
              const double e2 = 100.0 * (Median(tracks[v].f2) / vowels[v].f2 - 1.0);
              totals[m].Add(e1, e2);
              far[m][static_cast<int>(speaker)] += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
            }
          }
        }
      }
      std::printf("  Rd %.1f %-7s", rd, take ? "takes" : "vowels");
      for (size_t m = 0; m < methods.size(); ++m) {
        const Totals& t = totals[m];
        std::printf(" | %s %5.1f / %5.1f  %5.1f / %5.1f  %2d %2d %2d", methods[m].name, t.f1Sum / t.count, t.f1Worst,
                    t.f2Sum / t.count, t.f2Worst, far[m][0], far[m][1], far[m][2]);
      }
      std::printf("\n");
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--heldout") {
    HeldOutBench();
    return 0;
  }
  if (argc > 2 && std::string(argv[1]) == "--vowels") {
    const auto& all = Conditions();
    const auto c =
        std::find_if(all.begin(), all.end(),
                     [&](const Condition& known) { return argv[2] == std::string(known.name); });
    if (c == all.end()) {
      std::printf("conditions:");
      for (const Condition& known : all) std::printf(" \"%s\"", known.name);
      std::printf("\n");
      return 1;
    }
    for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                              testvoices::Family::LfParallel}) {
      VowelListing(testvoices::FamilyName(family), FamilySamples(family), *c);
    }
    const auto klatt = KlattGridSamples();
    if (!klatt.empty()) VowelListing("KlattGrid", klatt, *c);
    return 0;
  }
  const std::vector<Method> methods = {{"old", AnalyseOld}, {"new", AnalyseNew}};
  std::vector<Totals> overall(methods.size());
  for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                            testvoices::Family::LfParallel}) {
    SourceTable(testvoices::FamilyName(family), FamilySamples(family), methods, overall);
  }
  const auto klatt = KlattGridSamples();
  if (klatt.empty()) {
    std::printf("KlattGrid: skipped (praat is not installed)\n\n");
  } else {
    SourceTable("KlattGrid", klatt, methods, overall);
  }
  // Every source through every condition: a condition may hurt one spectral shape and spare another.
  for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                            testvoices::Family::LfParallel}) {
    ConditionTable(testvoices::FamilyName(family), FamilySamples(family), methods);
  }
  if (!klatt.empty()) ConditionTable("KlattGrid", klatt, methods);
  std::printf("Takes (each speaker's five vowels at one pitch in one take): F1 mean/worst, F2 mean/worst in per cent, "
              "vowels more than 15 %% off\n");
  for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                            testvoices::Family::LfParallel}) {
    TakeTable(testvoices::FamilyName(family), FamilySamples(family), methods);
  }
  if (!klatt.empty()) TakeTable("KlattGrid", klatt, methods);
  std::printf("\n");
  for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                            testvoices::Family::LfParallel}) {
    SourceShapeTable(testvoices::FamilyName(family), FamilySamples(family));
  }
  if (!klatt.empty()) SourceShapeTable("KlattGrid", klatt);
  VoiceQualityTable(methods);
  for (const bool phases : {false, true}) {
    std::printf("%s (the new method on the voices from 165 Hz): F1 mean/worst, F2 mean/worst in per cent, "
                "vowels more than 15 %% off\n", phases ? "The first harmonics' phases" : "The closed phase");
    for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade,
                              testvoices::Family::LfParallel}) {
      StepLine(testvoices::FamilyName(family), FamilySamples(family), phases);
    }
    if (!klatt.empty()) StepLine("KlattGrid", klatt, phases);
  }
  std::printf("\n");
  std::printf("All sources\n");
  for (size_t m = 0; m < methods.size(); ++m) overall[m].Print(methods[m].name);
  std::printf("\n");
  std::printf("2-second /a/ -> /i/ glide: blocks where F1 or F2 moves by more than 15 %% (goal: at most 1)\n");
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    const auto vowels = testvoices::JapaneseVowels(speaker);
    const auto rosenberg = testvoices::Synthesize(testvoices::VowelGlide(speaker, vowels[0], vowels[1], 2.0));
    // The same glide from the LF source (Rd 1.3) through five natural resonances.
    const auto lf = testvoices::Synthesize(testvoices::NaturalVowelGlide(speaker, vowels[0], vowels[1], 2.0, 1.3));
    std::printf("  %-6s Rosenberg: fixed order 16 %2d, old %2d, new %2d;  LF cascade: old %2d, new %2d",
                testvoices::SpeakerName(speaker), Jumps(Analyse(rosenberg.samples, false)),
                Jumps(AnalyseOld(rosenberg.samples)), Jumps(AnalyseNew(rosenberg.samples)),
                Jumps(AnalyseOld(lf.samples)), Jumps(AnalyseNew(lf.samples)));
    // The peer's frames are 25 ms apart as the blocks are: whether an all-pole reading jumps there too.
    const auto peer = PeerTracks({rosenberg.samples, lf.samples}, {PeerCeiling(speaker), PeerCeiling(speaker)});
    if (!peer.empty()) std::printf(";  praat: Rosenberg %2d, LF %2d", Jumps(peer[0]), Jumps(peer[1]));
    std::printf("\n");
  }
  std::printf("\n");
  TiltTable();
  return 0;
}
