// The F0 chart's view commands on a recorded take, on in-memory sound devices: zoom with the keys and
// with Ctrl and the wheel about the mouse, the whole take at once, scrolling with the wheel.
#include "ui/WndMain.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Wndmaintestsupport.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using wndtest::Action;
using wndtest::Child;
using wndtest::Voice;
using wndtest::WaitUntil;

constexpr int kPlotLeft = 40;

class MainWindowTimeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("wndtimeview");
    fs::create_directories(folder / "regions");
    wndtest::InMemoryWindow opened = wndtest::OpenInMemoryWindow(folder, hooks);
    input = std::move(opened.input);
    window = std::move(opened.window);
    bar = Child<QScrollBar>(*window, "sclFZero");
    box = Child<QWidget>(*window, "pbxFZero");
    plotWidth = box->width() - kPlotLeft;
  }

  void TearDown() override { window.reset(); }

  void Record(const std::vector<int16_t>& samples) {
    input->SetSourceSamples(samples, VirtualWaveIn::AtEnd::Stall);
    Action(*window, "actStartRecord")->trigger();
    ASSERT_TRUE(window->GetEngine().IsRecording());
    ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
    WaitUntil([] { return false; }, 200);
    ASSERT_TRUE(wndtest::StopRecordAndWaitForTheAnalysis(*window));
  }

  // One wheel notch (or `notches`) over the chart at plot column x.
  void Wheel(int x, double notches, bool ctrl) {
    const QPointF at(kPlotLeft + x, box->height() / 2);
    QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, static_cast<int>(120 * notches)), Qt::NoButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &event);
  }

  int RedDotPixels(int from, int to) {
    return wndtest::ColourPixels(*box, QColor(255, 0, 0), kPlotLeft + from, kPlotLeft + to);
  }

  fs::path folder;
  std::shared_ptr<VirtualWaveIn> input;
  TfrmMain::Hooks hooks;
  std::unique_ptr<TfrmMain> window;
  QScrollBar* bar = nullptr;
  QWidget* box = nullptr;
  int plotWidth = 0;
};

TEST_F(MainWindowTimeViewTest, ZoomAndScrollCommandsMoveTheViewAndTheBarFollows) {
  ASSERT_GT(plotWidth, 100);
  Record(Voice(4.0, 140.0));
  const TimeView& view = window->GetTimeView();
  const uint64_t length = window->GetEngine().GetSound()->GetLength();
  ASSERT_EQ(view.GetLength(), length);
  EXPECT_EQ(view.GetWindowFrames(), 22050u) << "a new take at two seconds per width";
  EXPECT_EQ(bar->maximum(), view.GetMaxScroll());

  // The whole take: nothing to scroll, its dots reach the right part of the plot.
  Action(*window, "actZoomWhole")->trigger();
  EXPECT_EQ(view.GetWindowFrames(), length);
  EXPECT_LE(bar->maximum(), 1) << "at most the one column past the take's last";
  EXPECT_GT(RedDotPixels(plotWidth * 3 / 4, plotWidth - 10), 0);
  EXPECT_EQ(window->GetWavePeaks().size(), static_cast<size_t>(view.GetColumns()));

  // Ctrl and the wheel zoom in about the mouse: the sound under it stays under it.
  const int mouse = plotWidth / 3;
  const uint64_t under = view.FrameAt(mouse);
  Wheel(mouse, 1.0, true);
  EXPECT_LT(view.GetWindowFrames(), length);
  EXPECT_NEAR(static_cast<double>(view.FrameAt(mouse)), static_cast<double>(under),
              static_cast<double>(view.GetWindowFrames()) / plotWidth + 1.0);
  EXPECT_EQ(bar->value(), view.GetScroll());
  EXPECT_EQ(bar->maximum(), view.GetMaxScroll());

  // The wheel alone scrolls a tenth of the width per notch, towards the end when turned toward the user.
  const int before = view.GetScroll();
  Wheel(mouse, -1.0, false);
  EXPECT_EQ(view.GetScroll(), before + std::lround(plotWidth / 10.0));
  EXPECT_EQ(bar->value(), view.GetScroll());
  // The bar scrolls the view as well.
  bar->setValue(0);
  EXPECT_EQ(view.GetScroll(), 0);

  // The keys zoom in down to 100 ms per width and out to the whole take again.
  for (int i = 0; i < 30; ++i) Action(*window, "actZoomIn")->trigger();
  EXPECT_EQ(view.GetWindowFrames(), 1103u);
  EXPECT_EQ(window->GetWavePeaks().size(), static_cast<size_t>(plotWidth)) << "only the shown columns";
  for (int i = 0; i < 30; ++i) Action(*window, "actZoomOut")->trigger();
  EXPECT_EQ(view.GetWindowFrames(), length);
}

}  // namespace
}  // namespace vowelscope
