// The level panel: the meter's reading of a block's power, its scale against the bar at every size, and
// the clip mark, lit by a block that reaches full scale and held a second after the last one.
#include "ui/Chartboxes.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>

namespace vowelscope {
namespace {

using namespace std::chrono_literals;

TEST(LevelMeter, TakesTruncatedPowersWithinItsRange) {
  struct Case {
    double power;
    int level;
  };
  const Case cases[] = {{45.9, 45}, {0.5, 0}, {-12, 0}, {95, 90}, {-INFINITY, 0}, {NAN, 0}, {INFINITY, 90}};
  for (const Case& c : cases) EXPECT_EQ(TLevelPanel::LevelOf(c.power), c.level) << c.power;
}

// The top of the bar's fill for its current value, found in its picture: the first row from the top whose
// centre is the style's blue fill rather than the white groove.
int FillTop(QProgressBar* bar) {
  const QImage image = bar->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    const QColor c = image.pixelColor(image.width() / 2, y);
    if (c.blue() > c.red() + 60) return bar->y() + y;
  }
  return -1;
}

TEST(LevelMeter, TheScaleReadsTrueAtEverySize) {
  TLevelPanel panel;
  panel.show();
  for (int height : {160, 397, 720}) {
    panel.resize(TLevelPanel::kWidth, height);
    QApplication::processEvents();
    for (size_t i = 0; i < std::size(TLevelPanel::kScaleValues); ++i) {
      const int value = TLevelPanel::kScaleValues[i];
      panel.pbrLevel->setValue(value);
      const QLabel* label = panel.scaleLabels[i];
      const int labelCentre = label->y() + label->height() / 2;
      EXPECT_NEAR(labelCentre, panel.ValueY(value), 1) << value << " dB at height " << height;
      if (value > 0) {
        // Where the bar's fill really ends for that value, within a few pixels of the style's rounding.
        EXPECT_NEAR(FillTop(panel.pbrLevel), labelCentre, 5) << value << " dB at height " << height;
      }
    }
  }
}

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
