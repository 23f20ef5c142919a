#include "charts/Practice.h"

#include <gtest/gtest.h>

#include <vector>

#include "Squareview.h"
#include "config/Regionslist.h"

namespace vowelscope {
namespace {

using charttest::SquareView;

// Region 0: F1 400 .. 600, F2 400 .. 600; region 1 the same, not shown; region 2 elsewhere.
struct Set {
  Regions regions{"/nonexistent/practice.ini"};
  Set() {
    FrequencyRegion target;
    target.Enabled = true;
    target.F1Center = target.F2Center = 500;
    target.F1Length = target.F2Length = 100;
    *regions.GetRegion(0) = target;
    FrequencyRegion hidden = target;
    hidden.Enabled = false;
    *regions.GetRegion(1) = hidden;
    FrequencyRegion other = target;
    other.F1Center = 200;
    other.F2Center = 800;
    *regions.GetRegion(2) = other;
  }
};

// A recorded block as the capture path gives it: voiced when the live pitch found a frequency.
BlockResult Block(double f1, double f2, float pitch) {
  BlockResult block;
  block.formant = FormantValue{60.0, f1, f2};
  if (pitch > 0.0f) block.pitch = FZeroValue{pitch, 0.9f, 60.0f};
  return block;
}

TEST(Practice, TheTargetIsAnEnabledRegionOfTheSet_OrNone) {
  Set set;
  const struct {
    const Regions* regions;
    int index;
    int target;
  } cases[] = {
      {&set.regions, 0, 0}, {&set.regions, 2, 2}, {&set.regions, 1, -1},  // a region not shown
      {&set.regions, -1, -1}, {&set.regions, 50, -1}, {nullptr, 0, -1},   // none, beyond the set, no set
  };
  for (const auto& c : cases) {
    Practice practice;
    practice.SetTarget(c.regions, c.index, SquareView(), 1000, 1000);
    EXPECT_EQ(practice.GetTarget(), c.target) << "index " << c.index;
    practice.Start();
    practice.Add(Block(500, 500, 120.0f));
    EXPECT_EQ(practice.GetScore().Score().has_value(), c.target >= 0) << "index " << c.index;
  }
}

TEST(Practice, BlocksCountAsVoicedByTheirOwnLivePitch_AndScoreAgainstTheTarget) {
  Set set;
  Practice practice;
  practice.SetTarget(&set.regions, 0, SquareView(), 1000, 1000);
  practice.Start();
  // Half a second inside the target, voiced, then as long outside it but unvoiced: the score stays 100.
  for (int i = 0; i < 20; ++i) practice.Add(Block(500, 520, 110.0f));
  for (int i = 0; i < 20; ++i) practice.Add(Block(900, 100, 0.0f));
  ASSERT_TRUE(practice.GetScore().Score().has_value());
  EXPECT_DOUBLE_EQ(*practice.GetScore().Score(), 100.0);
  // The unvoiced stretch ended the attempt; a voiced one outside, finished by the end of the take.
  for (int i = 0; i < 8; ++i) practice.Add(Block(900, 100, 110.0f));
  practice.Finish();

  const std::vector<VowelAttempt>& attempts = practice.GetScore().Attempts();
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(*attempts[0].score, 100.0);
  EXPECT_EQ(*attempts[1].score, 0.0);
  const std::vector<FormantMark> marks = practice.Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].number, 1);
  EXPECT_EQ(marks[0].f1, 500.0);
  EXPECT_EQ(marks[0].f2, 520.0);
  EXPECT_EQ(marks[1].number, 2);
  EXPECT_EQ(marks[1].f1, 900.0);

  practice.ClearAttempts();
  EXPECT_TRUE(practice.Marks().empty());
}

TEST(Practice, ARefreshJudgesTheLastSecondAgain_InTheNewView_AndAnUnsizedChartAsASquareOne) {
  Set set;
  Practice practice;
  practice.SetTarget(&set.regions, 0, SquareView(), 0, 0);
  practice.Start();
  for (int i = 0; i < 10; ++i) practice.Add(Block(580, 500, 110.0f));
  ASSERT_TRUE(practice.GetScore().Score().has_value());
  EXPECT_DOUBLE_EQ(*practice.GetScore().Score(), 100.0) << "inside, judged on a square plot";

  // Halve the F1 range's width in Hz per pixel: the target's ellipse is the same in Hz, so the block
  // stays inside; move the target's set to one where region 0 lies elsewhere and it falls outside.
  FormantView narrow = SquareView();
  narrow.f1Max = 2000;
  practice.RefreshTarget(&set.regions, narrow, 300, 200);
  EXPECT_DOUBLE_EQ(*practice.GetScore().Score(), 100.0);
  Set moved;
  moved.regions.GetRegion(0)->F1Center = 300;
  practice.RefreshTarget(&moved.regions, narrow, 300, 200);
  EXPECT_EQ(practice.GetTarget(), 0);
  EXPECT_DOUBLE_EQ(*practice.GetScore().Score(), 0.0);
  // A set without the region leaves no target to score against.
  practice.RefreshTarget(nullptr, narrow, 300, 200);
  EXPECT_FALSE(practice.GetScore().Score().has_value());
}

}  // namespace
}  // namespace vowelscope
