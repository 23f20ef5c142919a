#include "analysis/Steadystretches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Formanttrack.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

using formanttest::BlockTrack;

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& samples) { to.insert(to.end(), samples.begin(), samples.end()); }

TEST(SteadyStretches, FiveHeldVowelsGiveFiveStretchesNearTheirFormants) {
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman}) {
    const auto vowels = testvoices::JapaneseVowels(speaker);
    const auto stretches = SteadyStretchFinder::Find(BlockTrack(testvoices::HeldVowels(speaker, 0.6)));
    ASSERT_EQ(stretches.size(), vowels.size()) << testvoices::SpeakerName(speaker);
    for (size_t i = 0; i < vowels.size(); ++i) {
      EXPECT_GE(stretches[i].count, 16u) << "blocks of " << vowels[i].name << ", 0.6 s held";
      EXPECT_NEAR(stretches[i].f1, vowels[i].f1, 0.15 * vowels[i].f1) << "Hz (15 %), F1 of " << vowels[i].name;
      EXPECT_NEAR(stretches[i].f2, vowels[i].f2, 0.10 * vowels[i].f2) << "Hz (10 %), F2 of " << vowels[i].name;
    }
  }
}

TEST(SteadyStretches, GlidesShortVowelsAndSilenceHaveNoSteadyStretch) {
  // Speech that never holds a vowel for 200 ms: glides from vowel to vowel, 150 ms vowels between pauses.
  const auto vowels = testvoices::JapaneseVowels(testvoices::Speaker::Man);
  std::vector<int16_t> take(2205, 0);
  for (size_t i = 0; i + 1 < vowels.size(); ++i) {
    Append(take, testvoices::Synthesize(testvoices::VowelGlide(testvoices::Speaker::Man, vowels[i], vowels[i + 1], 0.5)).samples);
    testvoices::VoiceRecipe recipe;
    recipe.seconds = 0.15;
    recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Man, vowels[i].f1, vowels[i].f2);
    Append(take, testvoices::Synthesize(recipe).samples);
    Append(take, std::vector<int16_t>(1100, 0));
  }
  EXPECT_TRUE(SteadyStretchFinder::Find(BlockTrack(take)).empty());
  EXPECT_TRUE(SteadyStretchFinder::Find(BlockTrack(std::vector<int16_t>(11025, 0))).empty());
  EXPECT_TRUE(SteadyStretchFinder::Find({}).empty());
}

TEST(SteadyStretches, AStretchEndsAtAnUnvoicedBlockAndWhereTheFormantsMoveAway) {
  std::vector<FormantValue> track;
  for (int i = 0; i < 10; ++i) track.push_back({60.0, 700.0 + (i % 2) * 20.0, 1200.0});  // steady
  track.push_back({20.0, 0.0, 0.0});                                                 // a gap
  for (int i = 0; i < 9; ++i) track.push_back({60.0, 300.0, 2300.0});               // steady
  for (int i = 0; i < 9; ++i) track.push_back({60.0, 500.0, 1800.0});               // a jump: another
  const auto stretches = SteadyStretchFinder::Find(track);
  ASSERT_EQ(stretches.size(), 3u);
  EXPECT_EQ(stretches[0].first, 0u);
  EXPECT_EQ(stretches[0].count, 10u);
  EXPECT_DOUBLE_EQ(stretches[0].f1, 710.0);
  EXPECT_EQ(stretches[1].first, 11u);
  EXPECT_EQ(stretches[1].count, 9u);
  EXPECT_EQ(stretches[2].first, 20u);
  EXPECT_DOUBLE_EQ(stretches[2].f2, 1800.0);
}

// Steps too small to unsettle a 200 ms group (one vowel, then a neighbouring one without a pause) split
// the stretch at the step, each part one row; the wobble of a held vowel, a slow drift and a step too
// near an end to leave 200 ms do not.
TEST(SteadyStretches, AStretchIsSplitWhereItsFormantsStep_AndNotForWobbleDriftOrAShortEnd) {
  struct Case {
    const char* what;
    size_t before, after;  // blocks either side of the step
    double f1Step, f2Step;  // Hz
    double wobble;          // Hz, alternating on F1
    double drift;           // Hz per block on F1
    std::vector<size_t> firsts;  // where the stretches begin
  };
  const Case cases[] = {
      {"F1 up 10 %", 12, 12, 70, 0, 0, 0, {0, 12}},
      {"F2 down 6 %", 10, 14, 0, -72, 0, 0, {0, 10}},
      {"both up 5 %", 16, 9, 35, 60, 0, 0, {0, 16}},
      {"wobble of 3 %", 12, 12, 0, 0, 21, 0, {0}},
      {"drift of 2.5 Hz a block", 12, 12, 0, 0, 0, 2.5, {0}},
      {"step 5 blocks before the end", 19, 5, 70, 0, 0, 0, {0}},
  };
  for (const Case& c : cases) {
    std::vector<FormantValue> track;
    for (size_t i = 0; i < c.before + c.after; ++i) {
      const bool after = i >= c.before;
      track.push_back({60.0, 700.0 + (after ? c.f1Step : 0.0) + (i % 2) * c.wobble + c.drift * static_cast<double>(i),
                       1200.0 + (after ? c.f2Step : 0.0)});
    }
    const auto stretches = SteadyStretchFinder::Find(track);
    std::vector<size_t> firsts;
    size_t blocks = 0;
    for (const SteadyStretch& s : stretches) {
      firsts.push_back(s.first);
      blocks += s.count;
    }
    EXPECT_EQ(firsts, c.firsts) << c.what;
    EXPECT_EQ(blocks, track.size()) << c.what << ": no block is lost by a split";
    if (stretches.size() == 2) {
      EXPECT_DOUBLE_EQ(stretches[1].f1, 700.0 + c.f1Step) << c.what;
      EXPECT_DOUBLE_EQ(stretches[1].f2, 1200.0 + c.f2Step) << c.what;
    }
  }
}

}  // namespace
}  // namespace vowelscope
