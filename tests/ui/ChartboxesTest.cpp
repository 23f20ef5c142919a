// The level panel's clip mark: lit by a block that reaches full scale, held a second after the last one.
#include "ui/Chartboxes.h"

#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace vowelscope {
namespace {

using namespace std::chrono_literals;

TEST(LevelPanelClipMark, ABlockAtFullScaleLightsIt_ItIsHeldASecondAfterTheLastSuch) {
  TLevelPanel panel;
  const auto t0 = std::chrono::steady_clock::time_point() + 1h;
  struct Step {
    std::chrono::milliseconds at;
    int peak;
    bool lit;
  };
  const Step steps[] = {
      {0ms, 32766, false},    // loud, but short of full scale
      {25ms, 32767, true},    // full scale (either sign's magnitude)
      {50ms, 12000, true},    // held
      {1000ms, 12000, true},  // still inside the second
      {1025ms, 32768, true},  // clipped again: the second starts anew
      {2024ms, 0, true},
      {2025ms, 0, false},  // a second after the last clipped block
      {2050ms, 0, false},
  };
  for (const Step& step : steps) {
    panel.NotePeak(step.peak, t0 + step.at);
    EXPECT_EQ(panel.IsClipLit(), step.lit) << step.at.count() << " ms, peak " << step.peak;
  }
  // When the blocks stop (the recording ended) the panel's own timer puts the mark out after the hold.
  panel.NotePeak(32767, t0 + 3000ms);
  auto* timer = panel.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->intervalAsDuration(), TLevelPanel::kClipHold);
  EXPECT_TRUE(timer->isSingleShot());
}

TEST(LevelPanelClipMark, LiesOverTheTopOfTheBar) {
  TLevelPanel panel;
  panel.resize(TLevelPanel::kWidth, 397);
  panel.NotePeak(32767);
  const QRect bar = panel.pbrLevel->geometry();
  const QRect mark = panel.lblClip->geometry();
  EXPECT_TRUE(bar.contains(mark)) << "inside the bar";
  EXPECT_LE(mark.top() - bar.top(), 4) << "at its top";
  EXPECT_GE(mark.width(), bar.width() - 4) << "across it";
}

}  // namespace
}  // namespace vowelscope
