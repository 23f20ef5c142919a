#include "analysis/Harmonicformants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Harmonicreadings.h"
#include "support/Heldoutvoices.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"

// The pitch each block of the harmonic analysis is read at: the harmonics it fits are those of that pitch.

namespace vowelscope {
namespace {

using testblocks::kBlock;
using testblocks::ReadBlocks;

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
    ReadBlocks(analysis, samples, kBlock, [&](size_t from, const double*, const double*) {
      const double expected = truth[from + kBlock / 2];
      wrong += !(std::fabs(analysis.LastPitch() / expected - 1.0) < 0.03);
    });
    EXPECT_EQ(wrong, 0) << jump.before << " -> " << jump.after << " Hz: blocks more than 3 % off the pitch";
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
    testblocks::VowelCase voice;
    bool pause;  // a pause with the room's floor before the voice
  } cases[] = {
      {{Family::Rosenberg, Speaker::Child, 1, 240.0, 2.7, 32}, false},   // /i/, block 0 once read at 125 Hz
      {{Family::LfCascade, Speaker::Child, 2, 240.0, 0.8, 33}, false},   // /u/, likewise
      {{Family::LfParallel, Speaker::Child, 4, 240.0, 0.5, 35}, false},  // /o/, blocks 0-4 once read at 83 Hz
      {{Family::LfCascade, Speaker::Child, 4, 240.0, 0.5, 35}, true},    // /o/, likewise after the pause
      {{Family::Rosenberg, Speaker::Man, 1, 95.0, 1.6, 2}, false},
      {{Family::LfParallel, Speaker::Man, 0, 125.0, 1.3, 6}, true},
      {{Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4}, false},
  };
  for (const auto& c : cases) {
    const auto source = testvoices::Synthesize(c.voice.Recipe(0.8));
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
    const std::string which = c.voice.Name() + (c.pause ? " after a pause" : "");
    int voiced = 0;
    ReadBlocks(analysis, voice.samples, 0, [&](size_t from, const double*, const double*) {
      if (from < lead) return;
      const double truth = source.F0At(static_cast<double>(from - lead) + 0.5 * kBlock);
      if (analysis.LastPitch() > 0.0) {
        ++voiced;
        EXPECT_NEAR(analysis.LastPitch(), truth, 0.05 * truth) << which << ", block " << (from - lead) / kBlock;
      }
    });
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
      int octave = 0, lostF2 = 0;
      ReadBlocks(analysis, voice.samples, 0, [&](size_t from, const double* f, const double*) {
        const double truth = voice.F0At(static_cast<double>(from) + 0.5 * kBlock);
        octave += !(std::fabs(analysis.LastPitch() / truth - 1.0) < 0.05);
        lostF2 += !(std::fabs(f[1] / v.vowel.f2 - 1.0) < 0.15);
      });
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
  ReadBlocks(analysis, voice.samples, 0, [&](size_t from, const double*, const double*) {
    if (from < lead) {
      EXPECT_EQ(analysis.LastPitch(), 0.0) << "pause block " << from / kBlock;
      return;
    }
    const double truth = source.F0At(static_cast<double>(from - lead) + 0.5 * kBlock);
    EXPECT_NEAR(analysis.LastPitch(), truth, 0.05 * truth) << "voice block " << (from - lead) / kBlock;
  });
}

// A man through a telephone line (300-3400 Hz: his first three harmonics gone) whose F1 lies on his fifth harmonic:
// what is left of his voice is ruled by that harmonic, and the correlation at its lag came within 10 % of his
// period's, so the full search took five times his pitch (an /e/ at 95 Hz at 478 Hz), the blocks after it
// followed that, and the fit read only the harmonic about F1. From the first full
// search after the onset on, every block within 5 % of his pitch.
TEST(HarmonicFormants, AManOnATelephoneLineIsReadAtHisOwnPitch) {
  using testvoices::Family;
  using testvoices::Speaker;
  const testblocks::VowelCase cases[] = {
      {Family::LfCascade, Speaker::Man, 3, 95.0, 2.7, 4},   // /e/, F1 on the fifth: 10 blocks at 478 Hz
      {Family::LfCascade, Speaker::Man, 4, 95.0, 0.8, 5},   // /o/, F1 on the fifth: 5 blocks at 457 Hz
      {Family::LfParallel, Speaker::Man, 4, 95.0, 0.8, 5},  // /o/, likewise
  };
  for (const auto& c : cases) {
    const auto source = testvoices::Synthesize(c.Recipe(0.8));
    testvoices::Conditioned voice{source.samples, source.f0, {}};
    testvoices::AddLeadIn(voice, (4 * kBlock + 0.5) / testvoices::kConditionRate);
    testvoices::PhoneBand(voice);
    HarmonicFormants analysis;
    ASSERT_TRUE(analysis.Prepare(kBlock));
    int wrong = 0;
    ReadBlocks(analysis, voice.samples, 0, [&](size_t from, const double*, const double*) {
      if (from < 9 * kBlock) return;  // the lead-in and the blocks before the first full search
      const double truth = source.F0At(static_cast<double>(from - 4 * kBlock) + 0.5 * kBlock);
      wrong += !(std::fabs(analysis.LastPitch() / truth - 1.0) < 0.05);
    });
    EXPECT_EQ(wrong, 0) << c.Name() << " on a telephone line: blocks more than 5 % off the pitch";
  }
}

}  // namespace
}  // namespace vowelscope
