#include "analysis/Harmonicformants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/Harmonicreadings.h"
#include "support/Heldoutvoices.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

using testblocks::kBlock;
using testblocks::Median;
using testblocks::Medians;
using testblocks::MedianFormants;
using testblocks::MediansAfterANoisyLeadIn;
using testblocks::ReadBlocks;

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
  ReadBlocks(analysis, samples, 0, [&](size_t from, const double* f, const double*) {
    if (from / kBlock > kBurst) {
      EXPECT_NEAR(f[0], vowel.f1, 0.01 * vowel.f1) << "block " << from / kBlock << ": F1, Hz";
    }
  });
}

// A voice read from its closed phase in most of its blocks, whose closed phase refuses the others (no clear closure,
// or an F1 too broad to take): those blocks fell back to the fit's F1, the trail took turns between the two, and the
// vowel's median landed wherever the share of refusals put it (a woman's /i/ at 225 Hz through a parallel tract,
// the fit's F1 a tenth low: 9 % low). A refused block keeps the F1 the closed phase took before it.
TEST(HarmonicFormants, ABlockTheClosedPhaseRefusesKeepsTheF1ItTookBefore) {
  const unsigned seeds[] = {3, 6};
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Woman)[1];
  for (const unsigned seed : seeds) {
    const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfParallel, testvoices::Speaker::Woman, vowel,
                                                234.0, 216.0, 0.8, 1.0, seed);
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    std::vector<double> f1s;
    ReadBlocks(analysis, testvoices::Synthesize(recipe).samples, 0,
               [&](size_t, const double* f, const double*) { f1s.push_back(f[0]); });
    // The middle 60 % of the blocks, as the accuracy bench reads a vowel.
    const std::vector<double> middle(f1s.begin() + f1s.size() / 5, f1s.end() - f1s.size() / 5);
    EXPECT_LE(100.0 * std::fabs(Median(middle) / vowel.f1 - 1.0), 5.0) << "seed " << seed << ": F1 error in per cent";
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
    std::vector<double> low, high;
    ReadBlocks(analysis, samples, 0, [&](size_t from, const double* f, const double*) {
      if (from >= 2 * kBlock) (analysis.LastWasHarmonic() ? high : low).push_back(f[0]);  // past the onset
    });
    ASSERT_GE(low.size(), 4u);
    ASSERT_GE(high.size(), 4u);
    for (const auto* path : {&low, &high}) {
      EXPECT_NEAR(Median(*path), vowel.f1, 0.05 * vowel.f1)
          << testvoices::FamilyName(family) << (path == &low ? ", low path" : ", harmonic path") << ": median F1, Hz";
    }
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
  // The parallel tract's levels differ from seed to seed: with this one, a breathy woman's /o/ at 225 Hz left the
  // source near a pulse's relative phase under either reading, and the fit without H1 read her F1 in its place but
  // three to nine times as wide, which bent the phases as far as the answer's (once read a fifth low). With the other,
  // the fit without H1 read her F2 by H4 a few per cent low and up to twice as wide as well, so that no width of F1
  // gave a pulse's bend unless F2 too was let lie where the levels cannot tell it from (once read a third low).
  const struct {
    unsigned seed;
    double within;  // per cent
  } seeds[] = {{25, 10.0}, {15, 15.0}};
  for (const auto& s : seeds) {
    const Case c{testvoices::Family::LfParallel, testvoices::Speaker::Woman, 4, 225.0, 2.7, false};
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[c.vowel];
    const Medians m = MedianFormants(sound(c, s.seed), true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / vowel.f1 - 1.0), s.within)
        << "parallel /" << vowel.name << "/ at 225 Hz, seed " << s.seed << ": F1 error in per cent";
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
      int merged = 0;
      ReadBlocks(analysis, samples, kBlock, [&](size_t, const double* f, const double*) {
        merged += f[1] > 1.5 * v.vowel.f2;
      });
      EXPECT_EQ(merged, 0) << "vibrato " << vibrato << ": blocks with F3 in the F2 place";
    }
    EXPECT_EQ(found, 1);
  }
}

// A woman's /o/ at 225 Hz has a narrow F2 (950 Hz, 53 Hz wide) between H4 and H5: the fit to the harmonics' levels
// reads it by H4, often on H4's far side (4 to 7 % low), and the phases of H3 to H6 place it. A child's /o/ at 400
// Hz, F2 (1100 Hz) between H2 and H3 and read right, is where the phases' best place alone would move it 5 to 12 %
// low: it stays.
TEST(HarmonicFormants, ANarrowF2BetweenTwoHarmonicsIsPlacedByTheirPhases) {
  using testvoices::Family;
  using testvoices::Speaker;
  const testblocks::VowelCase placed[] = {{Family::LfCascade, Speaker::Woman, 4, 225.0, 1.6, 5},
                                          {Family::LfCascade, Speaker::Woman, 4, 225.0, 1.6, 7},
                                          {Family::LfCascade, Speaker::Woman, 4, 225.0, 1.6, 25}},
                                  kept[] = {{Family::LfCascade, Speaker::Child, 4, 400.0, 2.2, 45},
                                            {Family::Rosenberg, Speaker::Child, 4, 400.0, 2.2, 45}};
  for (const auto& c : placed) {
    const Medians m = MedianFormants(testvoices::Synthesize(c.Recipe(0.8)).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f2 / c.Target().f2 - 1.0), 4.0) << c.Name() << " Rd " << c.rd << ": F2 per cent";
  }
  for (const auto& c : kept) {
    const Medians m = MedianFormants(testvoices::Synthesize(c.Recipe(0.8)).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f2 / c.Target().f2 - 1.0), 2.0) << c.Name() << " Rd " << c.rd << ": F2 per cent";
  }
}

// A child's /u/ at 400 Hz through a parallel tract: F2 (1800 Hz, 97 Hz wide) between H4 and H5, with the zero the
// parallel sum puts just above it, shows in the harmonics' levels only as a shoulder, and the fit read it one broad
// resonance 9.5 % low in every block; held at a tract's width, the phases of the harmonics about it place it. The same
// vowel through a cascade, read right, stays.
TEST(HarmonicFormants, AnF2TheLevelsReadAsWideAsTheSpacingIsPlacedByThePhases) {
  using testvoices::Family;
  using testvoices::Speaker;
  const struct {
    testblocks::VowelCase vowel;
    double within;  // per cent
  } cases[] = {{{Family::LfParallel, Speaker::Child, 2, 400.0, 1.0, 43}, 5.0},
               {{Family::LfCascade, Speaker::Child, 2, 400.0, 1.0, 43}, 2.0},
               {{Family::Rosenberg, Speaker::Child, 2, 400.0, 1.0, 43}, 2.0}};
  for (const auto& c : cases) {
    const Medians m = MedianFormants(testvoices::Synthesize(c.vowel.Recipe(0.8)).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f2 / c.vowel.Target().f2 - 1.0), c.within)
        << c.vowel.Name() << " Rd " << c.vowel.rd << ": F2 per cent";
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
  std::vector<double> f1s, f2s;
  ReadBlocks(analysis, take, 0, [&](size_t from, const double* f, const double*) {
    if (from >= uFrom + kBlock) {
      f1s.push_back(f[0]);
      f2s.push_back(f[1]);
    }
  });
  EXPECT_NEAR(Median(f1s), alone.f1, 0.05 * alone.f1) << "/u/ F1 Hz in the take and alone";
  EXPECT_NEAR(Median(f2s), alone.f2, 0.05 * alone.f2) << "/u/ F2 Hz in the take and alone";
  EXPECT_NEAR(Median(f2s), vowels[2].f2, 0.1 * vowels[2].f2) << "/u/ F2 Hz in the take";
}

// A breathy child's take at 240 Hz (Rd 2.7): her /a/ and /e/, whose F1 lies well above the second harmonic, show
// how far her source lifts the first; her /i/ and /u/, whose F1 lies between the first two harmonics, read it a
// fifth low without that (the fit bends F1 towards the strong first harmonic, and nothing in their own blocks
// says so). Beside it, what must not change: a modal child's take, whose /a/ teaches no lift; the breathy take
// started on the /i/ (nothing learnt yet); the breathy /a/ and /e/ followed by the /i/ and /u/ after a pause long
// enough to be another speaker's, or at once by another child's modal ones at his own, higher pitch (read with the
// breathy child's lift, his /i/ read 37 % high).
TEST(HarmonicFormants, ABreathySpeakersTakeTeachesHerFirstHarmonicsLift) {
  using testblocks::VowelCase;
  using testvoices::Family;
  using testvoices::Speaker;
  constexpr double kSeconds = 0.5;
  auto child = [](int vowel, double rd, unsigned seed) {
    return VowelCase{Family::LfCascade, Speaker::Child, vowel, 240.0, rd, seed};
  };
  auto other = [](int vowel, unsigned seed) {
    return VowelCase{Family::LfCascade, Speaker::Child, vowel, 320.0, 1.0, seed};
  };
  struct Take {
    const char* name;
    std::vector<VowelCase> vowels;  // in order; the last two are judged
    double pause;                   // seconds of silence before the last two
    bool mended;  // whether the learnt lift reads them right (otherwise they read as without it)
  };
  const Take takes[] = {
      {"breathy /a e i u/", {child(0, 2.7, 1), child(3, 2.7, 2), child(1, 2.7, 3), child(2, 2.7, 4)}, 0.0, true},
      {"modal /a e i u/", {child(0, 1.6, 1), child(3, 1.6, 2), child(1, 1.6, 3), child(2, 1.6, 4)}, 0.0, false},
      {"breathy /i u/ first", {child(1, 2.7, 3), child(2, 2.7, 4)}, 0.0, false},
      {"breathy /a e/, a pause, /i u/", {child(0, 2.7, 1), child(3, 2.7, 2), child(1, 2.7, 3), child(2, 2.7, 4)}, 2.5,
       false},
      {"breathy /a e/, another child's /i u/", {child(0, 2.7, 1), child(3, 2.7, 2), other(1, 3), other(2, 4)}, 0.0,
       false}};
  for (const Take& t : takes) {
    std::vector<int16_t> take;
    size_t judgedFrom[2] = {0, 0};
    for (size_t k = 0; k < t.vowels.size(); ++k) {
      if (k + 2 == t.vowels.size()) take.resize(take.size() + static_cast<size_t>(t.pause * kRecordingRate), 0);
      if (k + 2 >= t.vowels.size()) judgedFrom[k + 2 - t.vowels.size()] = take.size();
      const auto samples = testvoices::Synthesize(t.vowels[k].Recipe(kSeconds)).samples;
      take.insert(take.end(), samples.begin(), samples.end());
    }
    // The median F1 of each judged vowel's blocks, from its second on, with the lift learnt and without.
    auto read = [&](bool lift) {
      HarmonicFormants analysis;
      EXPECT_TRUE(analysis.Prepare(kBlock));
      analysis.SetSourceLift(lift);
      std::vector<double> f1s[2];
      ReadBlocks(analysis, take, 0, [&](size_t from, const double* f, const double*) {
        for (int v = 0; v < 2; ++v) {
          const size_t end = judgedFrom[v] + static_cast<size_t>(kSeconds * kRecordingRate);
          if (from >= judgedFrom[v] + kBlock && from + kBlock <= end) f1s[v].push_back(f[0]);
        }
      });
      return std::pair{Median(f1s[0]), Median(f1s[1])};
    };
    const auto learnt = read(true), plain = read(false);
    for (int v = 0; v < 2; ++v) {
      const VowelCase& c = t.vowels[t.vowels.size() - 2 + static_cast<size_t>(v)];
      const double f1 = v == 0 ? learnt.first : learnt.second, before = v == 0 ? plain.first : plain.second;
      if (t.mended) {
        EXPECT_LE(100.0 * std::fabs(f1 / c.Target().f1 - 1.0), 8.0) << t.name << ", " << c.Name()
                                                                    << ": F1 error in per cent";
      } else {
        EXPECT_NEAR(f1, before, 0.01 * before) << t.name << ", " << c.Name() << ": F1 Hz with and without the lift";
      }
    }
  }
}

// A man's /e/ (480 / 1900 Hz) through formants summed side by side: the zeros between them make the spectrum fall
// away above F1 faster than a pole pair can, and linear prediction read F1 a tenth high (530-550 Hz), on the far
// side of the harmonic that plainly peaked there. Read from the harmonics around it, F1 is within a few per cent.
// His /i/ and /u/, whose F1 lies on the second or third harmonic beside the source's own hump, read as before:
// a peak of the levels there would be the source's (a third low).
TEST(HarmonicFormants, AMansF1BesideAZeroIsReadWhereHisHarmonicsPeak) {
  using testblocks::VowelCase;
  using testvoices::Family;
  using testvoices::Speaker;
  const VowelCase cases[] = {{Family::LfParallel, Speaker::Man, 3, 95.0, 2.7, 4},
                             {Family::LfParallel, Speaker::Man, 3, 125.0, 1.6, 9},
                             {Family::LfParallel, Speaker::Man, 3, 110.0, 1.0, 17},
                             {Family::LfCascade, Speaker::Man, 3, 125.0, 1.6, 9},
                             {Family::Rosenberg, Speaker::Man, 1, 95.0, 1.6, 2},
                             {Family::Rosenberg, Speaker::Man, 2, 125.0, 1.0, 8}};
  for (const VowelCase& c : cases) {
    const Medians m = MedianFormants(testvoices::Synthesize(c.Recipe(0.5)).samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / c.Target().f1 - 1.0), 5.0) << c.Name() << ": F1 error in per cent";
  }
}

// A woman's /a/ (850 / 1400 Hz) through formants summed side by side with alternating signs: her F1 and F2 branches,
// nearly as strong, cancel below her first harmonics, and the all-pole fit of her harmonics, falling into that
// trough, read F1 a tenth high (925 Hz). Fitted with a zero beside the harmonic the trough holds down, F1 is within
// a few per cent. The same vowel through a cascade, which has no zero, reads as it did; so do a woman's /a/ and /e/
// on a telephone line, whose cut holds her first harmonic down as a trough does (her /a/'s F1 once went to the
// harmonic that the zero lifted, 70 % low).
TEST(HarmonicFormants, AHighVoicesF1AboveATroughIsReadWithAZeroInIt) {
  using testblocks::VowelCase;
  using testvoices::Family;
  using testvoices::Speaker;
  struct Case {
    VowelCase vowel;
    bool phone;
    double most;  // per cent F1 may be off
  };
  const Case cases[] = {{{Family::LfParallel, Speaker::Woman, 0, 225.0, 0.5, 21}, false, 4.0},
                        {{Family::LfCascade, Speaker::Woman, 0, 225.0, 0.5, 21}, false, 5.0},
                        {{Family::Rosenberg, Speaker::Woman, 0, 225.0, 1.0, 21}, false, 5.0},
                        {{Family::Rosenberg, Speaker::Woman, 0, 175.0, 1.6, 16}, true, 10.0},
                        {{Family::LfCascade, Speaker::Woman, 3, 175.0, 0.8, 19}, true, 10.0}};
  for (const Case& c : cases) {
    const testvoices::Voice voice = testvoices::Synthesize(c.vowel.Recipe(0.5));
    testvoices::Conditioned conditioned{voice.samples, voice.f0, {}};
    if (c.phone) testvoices::PhoneBand(conditioned);
    const Medians m = MedianFormants(conditioned.samples, true);
    EXPECT_LE(100.0 * std::fabs(m.f1 / c.vowel.Target().f1 - 1.0), c.most)
        << c.vowel.Name() << (c.phone ? " on a telephone line" : "") << ": F1 error in per cent";
  }
}

}  // namespace
}  // namespace vowelscope
