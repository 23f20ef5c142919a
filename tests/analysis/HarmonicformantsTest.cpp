#include "analysis/Harmonicformants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/Heldoutvoices.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "analysis/Windowfunction.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

constexpr unsigned kBlock = kRecordingBlockFrames;

// The pitch of each block follows the voice when it jumps by an octave either way at once, from one block
// to the next: the search near the last period must not hold on to the old one.
TEST(HarmonicFormants, PitchFollowsAnOctaveJumpAtOnce) {
  struct {
    double before, after;
  } jumps[] = {{150.0, 300.0}, {300.0, 150.0}, {120.0, 240.0}, {230.0, 115.0}};
  for (const auto& jump : jumps) {
    std::vector<int16_t> samples;
    std::vector<double> truth;
    for (const double f0 : {jump.before, jump.after}) {
      testvoices::VoiceRecipe recipe;
      recipe.seconds = (20 * kBlock + 0.5) / testvoices::kRate;  // the jump falls on a block boundary
      recipe.f0Start = recipe.f0End = f0;
      recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Woman, 850, 1400);
      const auto voice = testvoices::Synthesize(recipe);
      samples.insert(samples.end(), voice.samples.begin(), voice.samples.end());
      truth.insert(truth.end(), voice.f0.begin(), voice.f0.end());
    }
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    int wrong = 0;
    std::vector<double> frame(kBlock);
    double f[4], b[4];
    for (size_t from = kBlock; from + kBlock <= samples.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 4);
      const double expected = truth[from + kBlock / 2];
      wrong += !(std::fabs(analysis.LastPitch() / expected - 1.0) < 0.03);
    }
    EXPECT_EQ(wrong, 0) << jump.before << " -> " << jump.after << " Hz: blocks more than 3 % off the pitch";
  }
}

// Median F1 and F2 of a second of voice, block by block as the recording runs it (pre-emphasis 0.98).
struct Medians {
  double f1, f2;
};
Medians MedianFormants(const std::vector<int16_t>& samples, bool followTilt, bool closedPhase = true,
                       bool sourcePhase = true) {
  HarmonicFormants analysis;
  EXPECT_TRUE(analysis.Prepare(kBlock));
  analysis.SetFollowTilt(followTilt);
  analysis.SetClosedPhase(closedPhase);
  analysis.SetSourcePhase(sourcePhase);
  std::vector<double> f1s, f2s, frame(kBlock);
  for (size_t from = kBlock; from + kBlock <= samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    f1s.push_back(f[0]);
    f2s.push_back(f[1]);
  }
  std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
  std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
  return {f1s[f1s.size() / 2], f2s[f2s.size() / 2]};
}

// Median F1 and F2 of a voice that starts after twelve blocks of its own noise (white at `db` SNR, else a room's
// floor `db` under the peak), as a take does: the lead-in runs through the analysis, which learns the floor from
// it, and neither it nor the voice's first block is counted.
Medians MediansAfterANoisyLeadIn(const testvoices::VoiceRecipe& recipe, double f0, bool white, double db) {
  testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
  voice.f0.assign(voice.samples.size(), static_cast<float>(f0));
  testvoices::AddLeadIn(voice, (12 * kBlock + 0.5) / testvoices::kConditionRate);
  if (white) {
    testvoices::AddWhiteNoise(voice, db);
  } else {
    testvoices::AddNoiseFloor(voice, db);
  }
  HarmonicFormants analysis;
  EXPECT_TRUE(analysis.Prepare(kBlock));
  std::vector<double> f1s, f2s, frame(kBlock);
  for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    if (from < 13 * kBlock) continue;
    f1s.push_back(f[0]);
    f2s.push_back(f[1]);
  }
  std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
  std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
  return {f1s[f1s.size() / 2], f2s[f2s.size() / 2]};
}

// A man's five vowels recorded darker or brighter by 6 dB per octave read as the usual voice does: the low
// path follows the recording's slope (with the lift fixed, a brighter man's low F1 read 16 % high on
// average). At the usual slope the lift stays what it was.
TEST(HarmonicFormants, AMansVowelsAreRightAtAnySpectralSlope) {
  struct {
    double tilt, f1Mean, f1Worst, f2Mean, f2Worst;  // per cent
  } cases[] = {{-6.0, 4.0, 8.0, 1.5, 4.0}, {0.0, 4.0, 8.0, 1.5, 4.0}, {6.0, 4.0, 8.0, 1.5, 4.0}};
  for (const auto& c : cases) {
    double f1Sum = 0.0, f2Sum = 0.0;
    unsigned seed = 3;
    const auto vowels = testvoices::JapaneseVowels(testvoices::Speaker::Man);
    for (const auto& vowel : vowels) {
      testvoices::VoiceRecipe recipe;
      recipe.f0Start = recipe.f0End = testvoices::TypicalF0(testvoices::Speaker::Man);
      recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Man, vowel.f1, vowel.f2);
      recipe.tilt = c.tilt;
      recipe.seed = seed++;
      const auto samples = testvoices::Synthesize(recipe).samples;
      const Medians m = MedianFormants(samples, true);
      const double f1Error = 100.0 * std::fabs(m.f1 / vowel.f1 - 1.0);
      const double f2Error = 100.0 * std::fabs(m.f2 / vowel.f2 - 1.0);
      EXPECT_LE(f1Error, c.f1Worst) << c.tilt << " dB/octave /" << vowel.name << "/ F1 error in per cent";
      EXPECT_LE(f2Error, c.f2Worst) << c.tilt << " dB/octave /" << vowel.name << "/ F2 error in per cent";
      f1Sum += f1Error;
      f2Sum += f2Error;
      if (c.tilt == 0.0) {
        const Medians fixedLift = MedianFormants(samples, false);
        EXPECT_NEAR(m.f1, fixedLift.f1, 0.005 * fixedLift.f1) << "/" << vowel.name << "/ F1 Hz at the usual slope";
        EXPECT_NEAR(m.f2, fixedLift.f2, 0.005 * fixedLift.f2) << "/" << vowel.name << "/ F2 Hz at the usual slope";
      }
    }
    EXPECT_LE(f1Sum / vowels.size(), c.f1Mean) << c.tilt << " dB/octave: mean F1 error in per cent";
    EXPECT_LE(f2Sum / vowels.size(), c.f2Mean) << c.tilt << " dB/octave: mean F2 error in per cent";
  }
}

// A child's /i/ and /u/ at a high pitch, pressed or breathy: F1 lies near or below the first harmonic, and the
// models of the harmonics can miss it altogether, which put F2 in its place (F1 read seven times too high).
TEST(HarmonicFormants, AnF1BelowTheSecondHarmonicIsNotLostAtHighPitch) {
  const auto vowels = testvoices::JapaneseVowels(testvoices::Speaker::Child);
  struct {
    int vowel;
    double f0, rd, f1Worst;  // Hz, LF voice quality, per cent
  } cases[] = {{1, 300.0, 0.3, 10.0}, {1, 400.0, 2.7, 15.0}, {2, 400.0, 2.7, 10.0}};
  for (const auto& c : cases) {
    const auto& vowel = vowels[c.vowel];
    const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, testvoices::Speaker::Child, vowel,
                                                c.f0, c.f0, 1.0, c.rd, 1);
    const Medians m = MedianFormants(testvoices::Synthesize(recipe).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), c.f1Worst)
        << "/" << vowel.name << "/ at " << c.f0 << " Hz, Rd " << std::setprecision(2) << c.rd << ": F1 error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 10.0)
        << "/" << vowel.name << "/ at " << c.f0 << " Hz, Rd " << std::setprecision(2) << c.rd << ": F2 error in per cent";
  }
}

// Breathy voices with aspiration 20-23 dB under them, as real breathy voices have, through the parallel tract.
// - A man's /u/ with F1 and F2 close together (378 and 997 Hz) at 110 Hz: the low path's lifts raised the
//   aspiration until linear prediction spread F1 wider than any formant kept, and its answer, F2 and F3 in the
//   F1 and F2 places (1000 / 2300 Hz), looked sure.
// - A child's /a/ at 270 Hz: its first harmonic stands 13 dB over the second, and the wider model spends its
//   spare resonance on it, a pole pair broader than its own frequency (some 250 Hz, 400 Hz wide). Counted as F1,
//   it made the four resonances' F1 look like the upper half of a split formant, so the wider answer won with F1
//   on H1 and the true F1 in F2's place (F1 read three quarters low, F2 a third low).
TEST(HarmonicFormants, ABreathyVoicesF1IsNeitherLostNorTakenFromItsFirstHarmonic) {
  struct {
    testvoices::Speaker speaker;
    testvoices::VowelTarget vowel;
    double f0Start, f0End, rd, aspirationDb, f1Tolerance;
    std::vector<unsigned> seeds;
  } cases[] = {
      {testvoices::Speaker::Man, {"u", 378.0, 997.0}, 113.0, 107.0, 1.9, 23.0, 15.0, {1u, 7u, 11u}},
      {testvoices::Speaker::Child, testvoices::JapaneseVowels(testvoices::Speaker::Child)[0], 280.0, 260.0, 2.4, 20.0,
       10.0, {2u, 12u}},
  };
  for (const auto& c : cases) {
    for (const unsigned seed : c.seeds) {
      auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, c.speaker, c.vowel, c.f0Start, c.f0End,
                                            0.8, c.rd, seed);
      recipe.breath = 0.0;
      recipe.aspirationDb = c.aspirationDb;
      const Medians m = MedianFormants(testvoices::Synthesize(recipe).samples, true);
      const std::string which =
          std::string(testvoices::SpeakerName(c.speaker)) + " /" + c.vowel.name + "/, seed " + std::to_string(seed);
      EXPECT_LE(100.0 * std::fabs(m.f1 / c.vowel.f1 - 1.0), c.f1Tolerance) << which << ": F1 error in per cent";
      EXPECT_LE(100.0 * std::fabs(m.f2 / c.vowel.f2 - 1.0), 5.0) << which << ": F2 error in per cent";
    }
  }
}

// A pressed voice at a high pitch: its weak first harmonic pulled the spectral fits' F1 up (10-30 % for these
// vowels); its closed phases show the tract, and F1 is read from them. So too where F1 lies below the first
// harmonic (a child's /i/ at 400 Hz), where the harmonics cannot tell it from its mirror image above the
// first harmonic (read 25 % high) and H1 - H2 cannot be told from the spectrum's resonances. A breathy voice
// has no closed phase, and reads as the spectrum gives it whether the closed phase is asked or not.
TEST(HarmonicFormants, APressedVoiceIsReadFromItsClosedPhase) {
  struct {
    testvoices::Family family;
    testvoices::Speaker speaker;
    int vowel;
    double f0, rd;
  } pressed[] = {{testvoices::Family::LfCascade, testvoices::Speaker::Child, 2, 300.0, 0.5},
                 {testvoices::Family::LfCascade, testvoices::Speaker::Child, 1, 240.0, 0.5},
                 {testvoices::Family::LfCascade, testvoices::Speaker::Child, 3, 400.0, 0.5},
                 {testvoices::Family::Rosenberg, testvoices::Speaker::Child, 3, 400.0, 0.5},
                 {testvoices::Family::Rosenberg, testvoices::Speaker::Child, 1, 400.0, 0.5},
                 {testvoices::Family::LfCascade, testvoices::Speaker::Child, 1, 400.0, 0.5}},
    breathy[] = {{testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 225.0, 2.7},
                 {testvoices::Family::LfCascade, testvoices::Speaker::Child, 2, 300.0, 2.2},
                 {testvoices::Family::LfCascade, testvoices::Speaker::Child, 1, 400.0, 2.2},
                 {testvoices::Family::LfParallel, testvoices::Speaker::Child, 1, 400.0, 2.7}};
  for (const auto& c : pressed) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, c.f0 * 1.02, c.f0 * 0.98, 0.4, c.rd, 3);
    const Medians m = MedianFormants(testvoices::Synthesize(recipe).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 6.0)
        << testvoices::FamilyName(c.family) << " /" << vowel.name << "/ at " << c.f0 << " Hz: F1 error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 5.0)
        << testvoices::FamilyName(c.family) << " /" << vowel.name << "/ at " << c.f0 << " Hz: F2 error in per cent";
  }
  for (const auto& c : breathy) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, c.f0 * 1.02, c.f0 * 0.98, 0.4, c.rd, 3);
    const auto samples = testvoices::Synthesize(recipe).samples;
    const Medians asked = MedianFormants(samples, true), spectral = MedianFormants(samples, true, false);
    EXPECT_NEAR(asked.f1 / spectral.f1, 1.0, 0.01) << "/" << vowel.name << "/ at " << c.f0 << " Hz, Rd " << c.rd;
  }
}

// A held vowel is read from its closed phase block after block, though most of its blocks show no sign of the
// source's hand (the harmonic fit's F1 a few per cent high but as narrow as a tract's). One block the closed
// phase cannot read (a burst of noise over the voice hides its closures) used to end the run: the blocks after
// it were never asked again, and the rest of the vowel kept the fit's F1. The request belongs to the voice,
// which goes on through that block at the same pitch.
TEST(HarmonicFormants, OneRefusedBlockDoesNotEndAHeldVowelsClosedPhase) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Woman)[2];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::Rosenberg, testvoices::Speaker::Woman, vowel,
                                              234.0, 216.0, 0.8, 1.0, 1);
  auto samples = testvoices::Synthesize(recipe).samples;
  constexpr size_t kBurst = 14;  // the block the noise covers, well into the vowel
  const auto noise = testvoices::WhiteNoise(0.03, 3000.0, 3);
  for (size_t i = 0; i < kBlock; ++i)
    samples[kBurst * kBlock + i] = testvoices::ToSample(samples[kBurst * kBlock + i] + static_cast<double>(noise[i]));
  HarmonicFormants analysis;
  ASSERT_TRUE(analysis.Prepare(kBlock));
  std::vector<double> frame(kBlock);
  for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), kRecordingRate, 0.98, 500.0, f, b, 8);
    if (from / kBlock > kBurst) {
      EXPECT_NEAR(f[0], vowel.f1, 0.01 * vowel.f1) << "block " << from / kBlock << ": F1, Hz";
    }
  }
}

// A high voice whose harmonic fit laid F1 a harmonic too high leaves H1's level to the source, which then looks
// breathy (a Rosenberg child's /o/ at 400 Hz: H1 - H2 of 8-10 dB under the fit's F1, 2.4 dB under the tract's),
// so the closed phase, which reads it exactly, was refused and F1 stayed 18 % high. The phases of H2 to H4 tell
// the two readings apart. A lax voice, whose closed phase reads F1 low (a woman's /o/ at 300 Hz, Rd 1.6, 12 %
// low), and a breathy one read as they do without the phases.
TEST(HarmonicFormants, AHighVoiceThatTheFitMakesLookBreathyIsReadFromItsClosedPhase) {
  struct Case {
    testvoices::Family family;
    testvoices::Speaker speaker;
    int vowel;
    double f0, rd;
    unsigned seed;
  };
  const Case mended[] = {{testvoices::Family::Rosenberg, testvoices::Speaker::Child, 4, 400.0, 1.0, 3}},
             kept[] = {{testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 300.0, 1.6, 30},
                       {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 300.0, 2.2, 3},
                       {testvoices::Family::LfParallel, testvoices::Speaker::Child, 4, 400.0, 2.2, 3}};
  auto sound = [](const Case& c) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    return testvoices::Synthesize(
               testvoices::VowelRecipe(c.family, c.speaker, vowel, c.f0 * 1.04, c.f0 * 0.96, 0.8, c.rd, c.seed))
        .samples;
  };
  for (const Case& c : mended) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const Medians m = MedianFormants(sound(c), true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 5.0)
        << testvoices::FamilyName(c.family) << " /" << vowel.name << "/ at " << c.f0 << " Hz: F1 error in per cent";
  }
  for (const Case& c : kept) {
    const auto samples = sound(c);
    const Medians phases = MedianFormants(samples, true), levels = MedianFormants(samples, true, true, false);
    EXPECT_NEAR(phases.f1 / levels.f1, 1.0, 0.01)
        << testvoices::FamilyName(c.family) << " /" << testvoices::JapaneseVowels(c.speaker)[c.vowel].name << "/ at "
        << c.f0 << " Hz, Rd " << c.rd;
  }
}

// A child's /i/ at 400 Hz under noise: F1 lies below the first harmonic, where only the closed phase reads it.
// A period holds some seven closed samples, too few to place F3 or to width F2 among the noise, and the closed
// phase's answer was refused on those though only its F1 is taken: the fit's F1, a fifth high, stayed.
TEST(HarmonicFormants, AHighVoicesClosedPhaseIsJudgedOnTheF1ItGives) {
  using testvoices::Family;
  struct {
    Family family;
    double rd;
    unsigned seed;
    bool white;  // white noise at `db` SNR, else a room's floor `db` under the peak
    double db;
  } cases[] = {
      {Family::Rosenberg, 0.5, 42, false, 35.0},  // F1 read +21 %
      {Family::LfCascade, 0.5, 42, true, 30.0},   // +22 %
  };
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Child)[1];
  for (const auto& c : cases) {
    const auto recipe =
        testvoices::VowelRecipe(c.family, testvoices::Speaker::Child, vowel, 416.0, 384.0, 0.8, c.rd, c.seed);
    const Medians m = MediansAfterANoisyLeadIn(recipe, 400.0, c.white, c.db);
    const std::string where = std::string(testvoices::FamilyName(c.family)) +
                              (c.white ? " in white noise " : " over a floor ") + std::to_string(std::lround(c.db)) +
                              " dB: error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 8.0) << "F1, " << where;
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 5.0) << "F2, " << where;
  }
}

// A man's /i/ whose pitch falls across the border of the two paths (165 Hz): F1 lies between H1 and H2, where
// linear prediction laid it on H2 (a fifth high) while the harmonic fit a few hertz higher read it right, so
// the trail jumped as the pitch crossed. The blocks of either path now read it alike.
TEST(HarmonicFormants, AMansF1BetweenTheFirstHarmonicsReadsAlikeEitherSideOfThePathsBorder) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Man)[1];
  for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade}) {
    const auto recipe = testvoices::VowelRecipe(family, testvoices::Speaker::Man, vowel, 175.0, 155.0, 0.5, 0.8, 3);
    const auto samples = testvoices::Synthesize(recipe).samples;
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock), low, high;
    for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), kRecordingRate, 0.98, 500.0, f, b, 8);
      if (from >= 2 * kBlock) (analysis.LastWasHarmonic() ? high : low).push_back(f[0]);  // past the onset
    }
    ASSERT_GE(low.size(), 4u);
    ASSERT_GE(high.size(), 4u);
    for (auto* path : {&low, &high}) {
      std::nth_element(path->begin(), path->begin() + path->size() / 2, path->end());
      EXPECT_NEAR((*path)[path->size() / 2], vowel.f1, 0.05 * vowel.f1)
          << testvoices::FamilyName(family) << (path == &low ? ", low path" : ", harmonic path") << ": median F1, Hz";
    }
  }
}

// A telephone line's high-pass rings on after each glottal closure at the edge of its filter, and the closed
// phase of a man's /i/ on it read that ringing as an F1 of 350-370 Hz and a few hertz wide (the vowel's is
// 290 Hz), block after block until the line's lost low end was learnt. On such a line the closed phase gives
// every block the answer the spectrum gives it.
TEST(HarmonicFormants, OnATelephoneLineTheClosedPhaseReadsNoResonanceOfTheLine) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Man)[1];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, testvoices::Speaker::Man, vowel, 130.0,
                                              120.0, 0.6, 0.8, 12);
  testvoices::Conditioned voice{std::vector<int16_t>(3300, 0), {}, {}};  // a take starts with a pause
  const auto sound = testvoices::Synthesize(recipe).samples;
  voice.samples.insert(voice.samples.end(), sound.begin(), sound.end());
  voice.f0.assign(voice.samples.size(), 125.0f);
  testvoices::PhoneBand(voice);
  HarmonicFormants asked, spectral;
  ASSERT_TRUE(asked.Prepare(kBlock));
  ASSERT_TRUE(spectral.Prepare(kBlock));
  spectral.SetClosedPhase(false);
  std::vector<double> frame(kBlock);
  for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
    double f[8], b[8], g[8], w[8];
    asked.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    spectral.Analyze(frame.data(), 11025.0, 0.98, 500.0, g, w, 8);
    EXPECT_NEAR(f[0], g[0], 0.02 * g[0]) << "block " << from / kBlock << ": F1 with and without the closed phase, Hz";
  }
}

// A breathy source lifts its first harmonic alone, and a fit to the harmonics' levels lays F1 between H1 and H2
// to make that step (a woman's /o/ read 37 % low, her /e/ a third low, her /u/ a sixth): the harmonics' phases
// bear out the reading without H1. So they do for a woman's /o/ at 225 Hz, whose F2 lies by H4, so that a fit's F2
// a few per cent off turns H4's phase by up to half a turn (once read a third low), and for the same /o/ from a
// laxer voice, whose H1 stands under H2 but whose fit lays F1 and F2 half a harmonic low all the same (once read
// a quarter low). At 250 Hz the fit's F2 lies between H3 and H4, where, let move by half a harmonic, it could
// bend the phases enough to excuse the answer's F1 as well (once read a seventh low). A breathy /e/ whose fit
// makes F1 broad leaves the relative phase near a pulse's under either reading, and the bend tells them (once read
// a fifth low). Where F1 does lie between H1 and H2, and where a telephone line's filter has turned H1's phase
// (which once made a child's /e/ at 400 Hz read half as high again), the reading stays.
TEST(HarmonicFormants, ABreathyVoicesFirstHarmonicDoesNotPullF1Down) {
  struct Case {
    testvoices::Family family;
    testvoices::Speaker speaker;
    int vowel;
    double f0, rd;
    bool phone;
  };
  const Case breathy[] = {{testvoices::Family::LfParallel, testvoices::Speaker::Woman, 3, 225.0, 2.2, false},
                          {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 2, 175.0, 2.7, false},
                          {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 225.0, 2.7, false},
                          {testvoices::Family::LfParallel, testvoices::Speaker::Woman, 4, 225.0, 2.2, false},
                          {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 225.0, 1.6, false},
                          {testvoices::Family::LfParallel, testvoices::Speaker::Woman, 4, 225.0, 1.6, false},
                          {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 4, 250.0, 2.7, false},
                          {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 3, 225.0, 2.7, false}},
             kept[] = {{testvoices::Family::LfCascade, testvoices::Speaker::Woman, 1, 225.0, 1.0, false},
                       {testvoices::Family::LfCascade, testvoices::Speaker::Child, 3, 400.0, 1.6, true},
                       {testvoices::Family::LfParallel, testvoices::Speaker::Child, 4, 400.0, 2.2, true}};
  auto sound = [](const Case& c, unsigned seed) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, c.f0 * 1.02, c.f0 * 0.98, 0.5, c.rd, seed);
    const testvoices::Voice voice = testvoices::Synthesize(recipe);
    testvoices::Conditioned conditioned{voice.samples, voice.f0, {}};
    if (c.phone) testvoices::PhoneBand(conditioned);
    return conditioned.samples;
  };
  for (const Case& c : breathy) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const Medians m = MedianFormants(sound(c, 5), true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 10.0)
        << testvoices::FamilyName(c.family) << " /" << vowel.name << "/ at " << c.f0 << " Hz: F1 error in per cent";
  }
  // The parallel tract's levels differ from seed to seed; these are some that once fooled the phases.
  for (const Case& c : kept) {
    for (const unsigned seed : {5u, 7u, 13u, 15u}) {
      const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
      const auto samples = sound(c, seed);
      const Medians asked = MedianFormants(samples, true), levels = MedianFormants(samples, true, true, false);
      EXPECT_NEAR(asked.f1, levels.f1, 0.01 * levels.f1) << testvoices::FamilyName(c.family) << " /" << vowel.name
                                                         << "/ at " << c.f0 << " Hz, seed " << seed << ": F1 Hz";
    }
  }
}

// A soprano's /o/ at 370 Hz (555 / 1035 Hz, a pressed voice through the parallel tract): F1 and F2 lie between
// the first three harmonics, and the four resonances put one broad pole between them and F3 in the F2 place
// (960 / 2990 Hz) with no other mark of doubt, so the wider model that finds both was never asked. Held, and
// with a singer's vibrato, which once left a few blocks merged.
TEST(HarmonicFormants, AHighVoicesBackVowelKeepsF1AndF2Apart) {
  for (const bool vibrato : {false, true}) {
    int found = 0;
    for (auto v : testvoices::HeldOutSet(testvoices::Family::LfParallel)) {
      if (!(v.sung && v.speaker == testvoices::Speaker::Woman && std::string(v.vowel.word) == "hoed")) continue;
      ++found;
      if (!vibrato) v.recipe.vibratoCents = 0.0;
      const auto samples = testvoices::Synthesize(v.recipe).samples;
      const Medians m = MedianFormants(samples, true);
      EXPECT_LE(100.0 * std::fabs(m.f1 / v.vowel.f1 - 1.0), 10.0) << "vibrato " << vibrato << ": F1 error in per cent";
      EXPECT_LE(100.0 * std::fabs(m.f2 / v.vowel.f2 - 1.0), 10.0) << "vibrato " << vibrato << ": F2 error in per cent";
      HarmonicFormants analysis;
      ASSERT_TRUE(analysis.Prepare(kBlock));
      std::vector<double> frame(kBlock);
      int merged = 0;
      for (size_t from = kBlock; from + kBlock <= samples.size(); from += kBlock) {
        for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
        double f[8], b[8];
        analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
        merged += f[1] > 1.5 * v.vowel.f2;
      }
      EXPECT_EQ(merged, 0) << "vibrato " << vibrato << ": blocks with F3 in the F2 place";
    }
    EXPECT_EQ(found, 1);
  }
}

// A take goes from vowel to vowel with one analysis: a breathy woman's /u/ after her /a/ and /i/ reads as it
// does on its own. The check on a doubtful harmonic block once took the slope the low path had followed on the /i/,
// and read F2 as F1.
TEST(HarmonicFormants, AVowelReadsInATakeAsItDoesAlone) {
  const auto vowels = testvoices::JapaneseVowels(testvoices::Speaker::Woman);
  std::vector<int16_t> take;
  for (const auto& [vowel, rd, seed] :
       {std::tuple{vowels[0], 1.6, 16u}, std::tuple{vowels[1], 2.2, 17u}, std::tuple{vowels[2], 2.7, 18u}}) {
    const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Woman, vowel,
                                                182.0, 168.0, 0.8, rd, seed);
    const auto samples = testvoices::Synthesize(recipe).samples;
    take.insert(take.end(), samples.begin(), samples.end());
  }
  const size_t uFrom = take.size() / 3 * 2;
  const Medians alone = MedianFormants(std::vector<int16_t>(take.begin() + uFrom, take.end()), true);
  // The /u/'s blocks of the take, from its second block on as MedianFormants reads it alone.
  HarmonicFormants analysis;
  ASSERT_TRUE(analysis.Prepare(kBlock));
  std::vector<double> f1s, f2s, frame(kBlock);
  for (size_t from = 0; from + kBlock <= take.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * take[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    if (from >= uFrom + kBlock) {
      f1s.push_back(f[0]);
      f2s.push_back(f[1]);
    }
  }
  std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
  std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
  EXPECT_NEAR(f1s[f1s.size() / 2], alone.f1, 0.05 * alone.f1) << "/u/ F1 Hz in the take and alone";
  EXPECT_NEAR(f2s[f2s.size() / 2], alone.f2, 0.05 * alone.f2) << "/u/ F2 Hz in the take and alone";
  EXPECT_NEAR(f2s[f2s.size() / 2], vowels[2].f2, 0.1 * vowels[2].f2) << "/u/ F2 Hz in the take";
}

// A file kept at 8 kHz holds nothing above 4 kHz. Fitted to up to 5.3 kHz, the harmonic fit spent a resonance
// on that cliff and read a woman's F1 17 to 50 % high; it must read her as it does the full-band voice. In the
// band, a child's /a/ (F1 and F2 close and broad, so doubted) was taken from the wider model, which had
// resonances to spare there and read F1 13 % and F2 10 % low.
TEST(HarmonicFormants, AVoiceKeptInAnEightKilohertzFileReadsAsTheFullBandVoice) {
  using testvoices::Speaker;
  struct {
    testvoices::Family family;
    Speaker speaker;
    int vowel;
    double f0, rd;  // Hz, LF voice quality
    unsigned seed;
  } cases[] = {{testvoices::Family::LfCascade, Speaker::Woman, 2, 300.0, 0.5, 28},
               {testvoices::Family::LfCascade, Speaker::Woman, 1, 225.0, 1.0, 22},
               {testvoices::Family::Rosenberg, Speaker::Woman, 1, 225.0, 1.0, 22},
               {testvoices::Family::Rosenberg, Speaker::Child, 0, 300.0, 1.0, 36}};
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, 1.04 * c.f0, 0.96 * c.f0, 0.8, c.rd,
                                                c.seed);
    testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
    voice.f0.assign(voice.samples.size(), static_cast<float>(c.f0));
    testvoices::EightKilohertzFile(voice);
    const Medians m = MedianFormants(voice.samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 10.0)
        << testvoices::FamilyName(c.family) << " " << testvoices::SpeakerName(c.speaker) << " /" << vowel.name
        << "/ at " << c.f0 << " Hz: F1 error in per cent";
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 5.0)
        << testvoices::FamilyName(c.family) << " " << testvoices::SpeakerName(c.speaker) << " /" << vowel.name
        << "/ at " << c.f0 << " Hz: F2 error in per cent";
  }
}

// A take starts before the voice does, and the room's floor learnt in that silence is taken off before the
// lifts raise it over a breathy voice's weak F2 (a man's /o/ with F2 25 dB under F1: read at F3's place, +175 %
// under a floor 45 dB below the peak) or over the harmonics of a woman's voice in white noise. Under the louder
// floor, taking it off bin by bin left lone bins of noise standing out, and F3 kept F2's place.
TEST(HarmonicFormants, AFloorLearntBeforeTheVoiceIsTakenOff) {
  using testvoices::Family;
  using testvoices::Speaker;
  struct {
    Family family;
    Speaker speaker;
    int vowel;
    double f0, rd;
    unsigned seed;
    bool white;  // white noise at `db` SNR, else a room's floor `db` under the peak
    double db;
  } cases[] = {
      {Family::LfParallel, Speaker::Man, 4, 125.0, 2.2, 10, false, 45.0},  // F2 read +181 %
      {Family::LfParallel, Speaker::Man, 4, 125.0, 2.2, 10, false, 35.0},  // +186 %; bin by bin +120 %
      {Family::Rosenberg, Speaker::Woman, 4, 225.0, 1.0, 24, true, 15.0},  // F2 read +154 %
  };
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const auto recipe =
        testvoices::VowelRecipe(c.family, c.speaker, vowel, 1.04 * c.f0, 0.96 * c.f0, 0.5, c.rd, c.seed);
    const Medians m = MediansAfterANoisyLeadIn(recipe, c.f0, c.white, c.db);
    const auto where = [&] {
      return std::string(testvoices::FamilyName(c.family)) + " " + testvoices::SpeakerName(c.speaker) + " /" +
             vowel.name + "/ " + (c.white ? "in white noise " : "over a floor ") + std::to_string(std::lround(c.db)) +
             " dB: error in per cent";
    };
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), 10.0) << "F1, " << where();
    EXPECT_LE(100.0 * std::fabs(m.f2 / vowel.f2 - 1.0), 10.0) << "F2, " << where();
  }
}

// A telephone line takes a man's fundamental away (300 Hz high-pass): linear prediction shaped the cut's edge
// with a broad resonance beside F1 and read his /i/'s F2 at 500 Hz in half the blocks. With the first harmonic
// far below the next ones, that resonance is taken out; the same voice in full band reads as it did.
TEST(HarmonicFormants, AManOnATelephoneLineKeepsF1AndF2) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Man)[1];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Man, vowel,
                                              1.04 * 95.0, 0.96 * 95.0, 0.8, 1.6, 2);
  testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
  voice.f0.assign(voice.samples.size(), 95.0f);
  const std::vector<int16_t> fullBand = voice.samples;
  testvoices::PhoneBand(voice);
  const std::vector<int16_t>& line = voice.samples;
  for (const std::vector<int16_t>* samples : {&fullBand, &line}) {
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock);
    int blocks = 0, f1Off = 0, f2Off = 0;  // more than 10 and 15 % off
    for (size_t from = 0; from + kBlock <= samples->size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * (*samples)[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
      ++blocks;
      f1Off += std::fabs(f[0] / vowel.f1 - 1.0) > 0.10;
      f2Off += std::fabs(f[1] / vowel.f2 - 1.0) > 0.15;
    }
    const char* which = samples == &fullBand ? "full band" : "phone line";
    EXPECT_LE(f1Off, 1) << which << ": blocks with F1 more than 10 % off, of " << blocks;
    EXPECT_LE(f2Off, 1) << which << ": blocks with F2 more than 15 % off, of " << blocks;
  }
}

// A child's onset whose pitch is read a half or a third of the voice's (125 or 83 Hz at 240 Hz) names the
// trough below the voice's first harmonic as its first, 30 to 50 dB under the real ones: that spectrum once
// judged the child's recording to have lost its low end, and the verdict held for the rest of the take. A
// man through a telephone line still teaches it, and in full band does not.
TEST(HarmonicFormants, ASubHarmonicPitchTeachesNoLowCut) {
  using testvoices::Family;
  using testvoices::Speaker;
  struct {
    Family family;
    Speaker speaker;
    int vowel;
    double f0, rd;
    unsigned seed;
    bool phone, room;
  } cases[] = {
      {Family::LfCascade, Speaker::Child, 2, 240.0, 0.8, 33, false, false},   // /u/, onset once read at 125 Hz
      {Family::LfParallel, Speaker::Child, 4, 240.0, 0.5, 35, false, false},  // /o/, onset once read at 83 Hz
      {Family::LfCascade, Speaker::Child, 4, 240.0, 0.5, 35, false, false},   // /o/, likewise
      {Family::LfParallel, Speaker::Child, 4, 400.0, 2.2, 45, false, true},   // /o/, read at 133 Hz mid-vowel
      {Family::Rosenberg, Speaker::Man, 1, 95.0, 1.6, 2, true, false},
      {Family::LfParallel, Speaker::Man, 0, 125.0, 1.3, 6, true, false},
      {Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4, true, false},
      {Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4, false, false},
  };
  int misread = 0;  // child voices whose pitch some block took below 165 Hz: the fault this guards against
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[static_cast<size_t>(c.vowel)];
    const auto recipe =
        testvoices::VowelRecipe(c.family, c.speaker, vowel, 1.04 * c.f0, 0.96 * c.f0, c.room ? 0.8 : 0.5, c.rd, c.seed);
    testvoices::Conditioned voice{testvoices::Synthesize(recipe).samples, {}, {}};
    voice.f0.assign(voice.samples.size(), static_cast<float>(c.f0));
    if (c.phone) testvoices::PhoneBand(voice);
    if (c.room) testvoices::AddReverberation(voice, 0.4);
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock);
    int cutBlocks = 0, blocks = 0;
    bool low = false;
    for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
      low |= analysis.LastPitch() > 0.0 && analysis.LastPitch() < 165.0;
      cutBlocks += analysis.LowEndCut();
      ++blocks;
    }
    const std::string which = std::string(testvoices::FamilyName(c.family)) + " " +
                              testvoices::SpeakerName(c.speaker) + " /" + vowel.name + "/ at " +
                              std::to_string(static_cast<int>(c.f0)) + " Hz" + (c.phone ? " on the phone" : "") +
                              (c.room ? " in a room" : "");
    if (c.speaker == Speaker::Child) {
      misread += low;
      EXPECT_EQ(cutBlocks, 0) << which << ": blocks judged to have lost the low end, of " << blocks;
    } else {
      EXPECT_EQ(analysis.LowEndCut(), c.phone) << which;
    }
  }
  EXPECT_GT(misread, 0) << "no child voice here has its pitch read low any more: the test needs another";
}

// The band is learnt from the recording alone: an 8 kHz file's top within a few blocks, and none for voices
// whose spectrum falls steeply or sinks into the rounding noise of their samples on its own (dark, quiet,
// pressed, breathy, random formant levels). A pause keeps what was learnt (a channel lasts); sound above
// it again, a full-band voice, forgets it.
TEST(HarmonicFormants, LearnsTheTopOfANarrowBandAndOfNoFullBandVoice) {
  auto vowel = [](testvoices::Family family, testvoices::Speaker speaker, int index, double f0, double rd,
                  unsigned seed, double gain = 1.0) {
    const auto target = testvoices::JapaneseVowels(speaker)[index];
    auto samples = testvoices::Synthesize(
        testvoices::VowelRecipe(family, speaker, target, 1.04 * f0, 0.96 * f0, 0.5, rd, seed)).samples;
    for (int16_t& x : samples) x = static_cast<int16_t>(std::lround(x * gain));
    return samples;
  };
  using testvoices::Family;
  using testvoices::Speaker;
  const std::vector<int16_t> fullBand[] = {
      vowel(Family::Rosenberg, Speaker::Man, 4, 95.0, 1.0, 5),        // a dark /o/: gone by 4.5 kHz
      vowel(Family::LfCascade, Speaker::Man, 4, 95.0, 2.7, 5),        // breathy
      vowel(Family::LfCascade, Speaker::Child, 0, 400.0, 0.3, 41),    // pressed
      vowel(Family::LfParallel, Speaker::Child, 3, 240.0, 1.3, 34),   // steep above its top resonance
      vowel(Family::LfCascade, Speaker::Woman, 1, 225.0, 1.0, 22, 0.01),  // 40 dB down
  };
  for (size_t k = 0; k < std::size(fullBand); ++k) {
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock);
    for (size_t from = 0; from + kBlock <= fullBand[k].size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * fullBand[k][from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
      ASSERT_EQ(analysis.BandTop(), 0.0) << "full-band voice " << k << ", block " << from / kBlock;
    }
  }
  // An 8 kHz file of a woman's /a/, a pause, then a full-band voice in the same recording; the file as it
  // is, and as a converter that dithers leaves it (a floor of +-2 steps of noise above 4 kHz).
  for (const bool dithered : {false, true}) {
    testvoices::Conditioned narrow{vowel(Family::LfCascade, Speaker::Woman, 0, 225.0, 1.0, 21), {}, {}};
    const size_t pauseFrom = narrow.samples.size();
    narrow.samples.resize(pauseFrom + 8 * kBlock, 0);
    narrow.f0.assign(narrow.samples.size(), 225.0f);
    testvoices::EightKilohertzFile(narrow);
    std::vector<int16_t> take = narrow.samples;
    const size_t fullFrom = take.size();
    take.insert(take.end(), fullBand[1].begin(), fullBand[1].end());
    if (dithered) {
      std::mt19937 random(7);
      std::uniform_real_distribution<double> step(-1.0, 1.0);
      for (int16_t& x : take) {
        x = static_cast<int16_t>(std::clamp(std::lround(x + step(random) + step(random)), -32768L, 32767L));
      }
    }
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock);
    for (size_t from = 0; from + kBlock <= take.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * take[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
      const size_t block = from / kBlock;
      const char* what = dithered ? " of the dithered file" : " of the file";
      if (from >= 5 * kBlock && from + kBlock <= fullFrom) {
        EXPECT_GE(analysis.BandTop(), 3400.0) << "block " << block << what << (from >= pauseFrom ? " (pause)" : "");
        EXPECT_LE(analysis.BandTop(), 3900.0) << "block " << block << what << (from >= pauseFrom ? " (pause)" : "");
      }
      if (from >= fullFrom + 5 * kBlock) {
        EXPECT_EQ(analysis.BandTop(), 0.0) << "block " << block << what << " (full band after it)";
      }
    }
  }
}

// The recorder prepares its analysis again for every take: the new take must read exactly as on a fresh analysis,
// whatever the last one taught it (a voice read from its closed phases, the slope the low path follows, the top of
// a narrow band, a low cut, a floor), even where the new take begins with the pitch the last one ended on.
TEST(HarmonicFormants, PreparedAgainItReadsANewTakeAsAFreshOne) {
  using testvoices::Family;
  using testvoices::Speaker;
  auto voice = [](Family family, Speaker speaker, int vowel, double from, double to, double rd, unsigned seed) {
    const auto recipe = testvoices::VowelRecipe(family, speaker, testvoices::JapaneseVowels(speaker)[vowel], from,
                                                to, 0.4, rd, seed);
    testvoices::Conditioned conditioned{testvoices::Synthesize(recipe).samples, {}, {}};
    conditioned.f0.assign(conditioned.samples.size(), static_cast<float>(0.5 * (from + to)));
    return conditioned;
  };
  auto read = [](HarmonicFormants& analysis, const std::vector<int16_t>& samples) {
    std::vector<double> answers, frame(kBlock);
    for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), kRecordingRate, 0.98, 500.0, f, b, 8);
      answers.insert(answers.end(), f, f + 8);
      answers.insert(answers.end(), b, b + 8);
      answers.push_back(analysis.LastPitch());
    }
    return answers;
  };
  // The new takes: a woman's /u/ that her closed phases read, from 234 Hz; a bright man's /a/, on the low path.
  const std::vector<int16_t> takes[] = {voice(Family::Rosenberg, Speaker::Woman, 2, 234.0, 216.0, 1.0, 1).samples,
                                        voice(Family::LfCascade, Speaker::Man, 0, 110.0, 105.0, 0.5, 3).samples};
  // The takes before them, each teaching one thing: the same woman's voice ending at 216 Hz; a voice in an 8 kHz
  // file; a man on a telephone line; a lax voice after a noisy pause; a dark man.
  auto closing = voice(Family::Rosenberg, Speaker::Woman, 2, 234.0, 216.0, 1.0, 2);
  auto narrow = voice(Family::LfCascade, Speaker::Woman, 1, 225.0, 216.0, 1.0, 22);
  testvoices::EightKilohertzFile(narrow);
  auto phone = voice(Family::LfCascade, Speaker::Man, 4, 110.0, 105.0, 1.0, 5);
  testvoices::PhoneBand(phone);
  auto noisy = voice(Family::LfCascade, Speaker::Woman, 4, 300.0, 290.0, 1.6, 16);
  testvoices::AddLeadIn(noisy, (12 * kBlock + 0.5) / testvoices::kConditionRate);
  testvoices::AddNoiseFloor(noisy, 45.0);
  auto dark = voice(Family::LfCascade, Speaker::Man, 0, 110.0, 105.0, 2.7, 4);
  const std::pair<const char*, const testvoices::Conditioned*> before[] = {{"closed phase", &closing},
                                                                          {"8 kHz file", &narrow},
                                                                          {"telephone line", &phone},
                                                                          {"noise floor", &noisy},
                                                                          {"dark voice", &dark}};
  for (const auto& take : takes) {
    HarmonicFormants fresh;
    ASSERT_TRUE(fresh.Prepare(kBlock));
    const std::vector<double> expected = read(fresh, take);
    for (const auto& [name, last] : before) {
      HarmonicFormants analysis;
      ASSERT_TRUE(analysis.Prepare(kBlock));
      read(analysis, last->samples);
      ASSERT_TRUE(analysis.Prepare(kBlock));
      const std::vector<double> again = read(analysis, take);
      ASSERT_EQ(again.size(), expected.size());
      size_t differ = 0;
      while (differ < again.size() && again[differ] == expected[differ]) ++differ;
      EXPECT_EQ(differ, again.size()) << "after a take of " << name << ": block " << differ / 17 << " reads "
                                      << again[differ] << " where a fresh analysis reads " << expected[differ];
    }
  }
}

// A voice's first block has no period to follow and is searched over every lag: a child's onset, a few
// loud pulses in a short frame, was read at a half or a third of its pitch (125 or 83 Hz at 240 Hz), held
// so for five blocks, and the low path read F2 a fifth low. Every voiced block, the first ones too, within
// 5 % of the voice's pitch, after a start in silence or after a pause with the room's floor in it; the men
// are not pushed up an octave.
TEST(HarmonicFormants, ReadsEveryBlockAtTheVoicesOwnPitch) {
  using testvoices::Family;
  using testvoices::Speaker;
  struct {
    Family family;
    Speaker speaker;
    int vowel;
    double f0, rd;
    unsigned seed;
    bool pause;  // a pause with the room's floor before the voice
  } cases[] = {
      {Family::Rosenberg, Speaker::Child, 1, 240.0, 2.7, 32, false},   // /i/, block 0 once read at 125 Hz
      {Family::LfCascade, Speaker::Child, 2, 240.0, 0.8, 33, false},   // /u/, likewise
      {Family::LfParallel, Speaker::Child, 4, 240.0, 0.5, 35, false},  // /o/, blocks 0-4 once read at 83 Hz
      {Family::LfCascade, Speaker::Child, 4, 240.0, 0.5, 35, true},    // /o/, likewise after the pause
      {Family::Rosenberg, Speaker::Man, 1, 95.0, 1.6, 2, false},
      {Family::LfParallel, Speaker::Man, 0, 125.0, 1.3, 6, true},
      {Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4, false},
  };
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[static_cast<size_t>(c.vowel)];
    const auto recipe =
        testvoices::VowelRecipe(c.family, c.speaker, vowel, 1.04 * c.f0, 0.96 * c.f0, 0.8, c.rd, c.seed);
    const auto source = testvoices::Synthesize(recipe);
    testvoices::Conditioned voice{source.samples, source.f0, {}};
    voice.samples.resize(12 * kBlock);  // the onset is what matters
    size_t lead = 0;
    if (c.pause) {
      testvoices::AddLeadIn(voice, (6 * kBlock + 0.5) / testvoices::kConditionRate);
      testvoices::AddNoiseFloor(voice, 45.0);
      lead = 6 * kBlock;
    }
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> frame(kBlock);
    const std::string which = std::string(testvoices::FamilyName(c.family)) + " " +
                              testvoices::SpeakerName(c.speaker) + " /" + vowel.name + "/ at " +
                              std::to_string(static_cast<int>(c.f0)) + " Hz" + (c.pause ? " after a pause" : "");
    int voiced = 0;
    for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
      double f[8], b[8];
      analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
      if (from < lead) continue;
      const double truth = source.F0At(static_cast<double>(from - lead) + 0.5 * kBlock);
      if (analysis.LastPitch() > 0.0) {
        ++voiced;
        EXPECT_NEAR(analysis.LastPitch(), truth, 0.05 * truth) << which << ", block " << (from - lead) / kBlock;
      }
    }
    EXPECT_GE(voiced, 10) << which << ": voiced blocks of 12";
  }
}

// A sung man's /u/ at 196 Hz (F1 378 Hz on the second harmonic, which stands 12 dB over the first) with a
// +-3 % vibrato: at the low point of the vibrato the second harmonic sits on F1 and the odd ones weaken, so the
// correlation at half the period came within 10 % of the period's, and half the blocks were read at twice the
// pitch, fitted only the even harmonics, and took F3 for F2. Every block at the voice's own pitch and with its
// own F2, with the singer's breath and without it.
TEST(HarmonicFormants, ASungVowelWithF1OnItsSecondHarmonicIsNotReadAnOctaveHigh) {
  for (const bool aspiration : {true, false}) {
    int found = 0;
    for (auto v : testvoices::HeldOutSet(testvoices::Family::Rosenberg)) {
      if (!(v.sung && v.speaker == testvoices::Speaker::Man && std::string(v.vowel.word) == "who'd")) continue;
      ++found;
      if (!aspiration) v.recipe.aspirationDb = 0.0;
      const auto voice = testvoices::Synthesize(v.recipe);
      HarmonicFormants analysis;
      ASSERT_TRUE(analysis.Prepare(kBlock));
      std::vector<double> frame(kBlock);
      int octave = 0, lostF2 = 0;
      for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
        for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
        double f[8], b[8];
        analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
        const double truth = voice.F0At(static_cast<double>(from) + 0.5 * kBlock);
        octave += !(std::fabs(analysis.LastPitch() / truth - 1.0) < 0.05);
        lostF2 += !(std::fabs(f[1] / v.vowel.f2 - 1.0) < 0.15);
      }
      EXPECT_EQ(octave, 0) << "aspiration " << aspiration << ": blocks more than 5 % off the pitch";
      EXPECT_EQ(lostF2, 0) << "aspiration " << aspiration << ": blocks with F2 more than 15 % off";
    }
    EXPECT_EQ(found, 1);
  }
}

// A cheap converter's offset under a pause: divided by the window's own correlation, a constant correlated
// with itself at every lag as well as a period does, so the pause read as a pitch of 440-480 Hz, taught no
// floor, and the voice after it was no onset: a child's /o/ kept a third of its pitch for five blocks.
TEST(HarmonicFormants, APauseOverAnOffsetHasNoPitch) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Child)[4];
  const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Child, vowel,
                                              1.04 * 240.0, 0.96 * 240.0, 0.8, 0.5, 35);
  const auto source = testvoices::Synthesize(recipe);
  testvoices::Conditioned voice{source.samples, source.f0, {}};
  voice.samples.resize(12 * kBlock);
  testvoices::AddLeadIn(voice, (6 * kBlock + 0.5) / testvoices::kConditionRate);
  testvoices::AddWhiteNoise(voice, 50.0);
  testvoices::AddDcOffset(voice, 0.015);
  const size_t lead = 6 * kBlock;
  HarmonicFormants analysis;
  ASSERT_TRUE(analysis.Prepare(kBlock));
  std::vector<double> frame(kBlock);
  for (size_t from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
    double f[8], b[8];
    analysis.Analyze(frame.data(), 11025.0, 0.98, 500.0, f, b, 8);
    if (from < lead) {
      EXPECT_EQ(analysis.LastPitch(), 0.0) << "pause block " << from / kBlock;
      continue;
    }
    const double truth = source.F0At(static_cast<double>(from - lead) + 0.5 * kBlock);
    EXPECT_NEAR(analysis.LastPitch(), truth, 0.05 * truth) << "voice block " << (from - lead) / kBlock;
  }
}

}  // namespace
}  // namespace vowelscope
