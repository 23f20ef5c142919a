// The F0 chart's view commands on a recorded take, on in-memory sound devices: zoom with the keys and
// with Ctrl and the wheel about the mouse, the whole take at once, scrolling with the wheel.
#include "ui/WndMain.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Wndmaintestsupport.h"
#include "charts/Fzerochart.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using wndtest::Action;
using wndtest::Child;
using wndtest::Voice;

constexpr int kPlotLeft = FZeroChart::kPlotLeft;

class MainWindowTimeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("wndtimeview");
    fs::create_directories(folder / "regions");
    wndtest::InMemoryWindow opened = wndtest::OpenInMemoryWindow(folder, hooks);
    input = std::move(opened.input);
    output = std::move(opened.output);
    window = std::move(opened.window);
    bar = Child<QScrollBar>(*window, "sclFZero");
    box = Child<QWidget>(*window, "pbxFZero");
    plotWidth = box->width() - kPlotLeft;
  }

  void TearDown() override { window.reset(); }

  void Record(const std::vector<int16_t>& samples) { ASSERT_TRUE(wndtest::RecordTake(*window, *input, samples)); }

  // One wheel notch (or `notches`) over the chart at plot column x.
  void Wheel(int x, double notches, bool ctrl) {
    const QPointF at(kPlotLeft + x, box->height() / 2);
    QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, static_cast<int>(120 * notches)), Qt::NoButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &event);
  }

  // A press at plot column x0, moves to x1 with the left button held, and the release there.
  void Drag(int x0, int x1) {
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
      const QPointF at(kPlotLeft + x, box->height() / 2);
      QMouseEvent event(type, at, box->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                        buttons, Qt::NoModifier);
      QApplication::sendEvent(box, &event);
    };
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    if (x1 != x0) send(QEvent::MouseMove, (x0 + x1) / 2, Qt::LeftButton);
    if (x1 != x0) send(QEvent::MouseMove, x1, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x1, Qt::NoButton);
  }

  int RedDotPixels(int from, int to) {
    return wndtest::ColourPixels(*box, QColor(255, 0, 0), kPlotLeft + from, kPlotLeft + to);
  }

  fs::path folder;
  std::shared_ptr<VirtualWaveIn> input;
  std::shared_ptr<VirtualWaveOut> output;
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

TEST_F(MainWindowTimeViewTest, AClickPlacesTheCursor_ADragSelects_AndSpacePlaysTheSelectionOrFromTheCursor) {
  Record(Voice(3.0, 140.0));
  const TimeView& view = window->GetTimeView();
  const uint64_t length = window->GetEngine().GetSound()->GetLength();
  QStatusBar* status = window->statusBar();

  // A drag from 1/4 to 1/2 of the plot (0.5 ... 1 s at two seconds per width) selects that stretch.
  Drag(plotWidth / 2, plotWidth / 4);
  const TimeView::Stretch selected = view.StretchBetween(plotWidth / 4, plotWidth / 2);
  EXPECT_NEAR(static_cast<double>(selected.first) / 11025.0, 0.5, 0.01);
  EXPECT_NEAR(static_cast<double>(selected.last) / 11025.0, 1.0, 0.01);
  EXPECT_TRUE(status->currentMessage().contains(QStringLiteral("0.50"))) << status->currentMessage().toStdString();
  EXPECT_TRUE(status->currentMessage().contains(QStringLiteral("長さ 0.5"))) << status->currentMessage().toStdString();

  // Space plays the selection: the playback starts at its first frame and ends at its last. The output
  // stands still, so that where each playback starts is what it reports.
  output->SetManual();
  Action(*window, "actStartPlay")->trigger();
  ASSERT_TRUE(window->GetPlayback().IsPlaying());
  EXPECT_GE(window->GetPlayback().GetPosition(), selected.first);
  EXPECT_LE(window->GetPlayback().GetPosition(), selected.last);
  Action(*window, "actStopPlay")->trigger();

  // Zoomed to the selection, it fills the width.
  Action(*window, "actZoomSelection")->trigger();
  EXPECT_EQ(view.GetWindowFrames(), selected.last - selected.first);
  EXPECT_NEAR(static_cast<double>(view.FrameAt(0)), static_cast<double>(selected.first),
              static_cast<double>(view.GetWindowFrames()) / plotWidth + 1.0) << "within the first column";
  Action(*window, "actZoomWhole")->trigger();

  // A click places the cursor and drops the selection; Space plays from the cursor.
  Drag(plotWidth / 3, plotWidth / 3);
  const uint64_t cursor = view.FrameAt(plotWidth / 3);
  Action(*window, "actStartPlay")->trigger();
  ASSERT_TRUE(window->GetPlayback().IsPlaying());
  EXPECT_GE(window->GetPlayback().GetPosition(), cursor);
  Action(*window, "actStopPlay")->trigger();

  // The mouse over the chart reads out the time and the values there; away from it, nothing.
  const QPointF over(kPlotLeft + plotWidth / 2, box->height() / 2);
  QMouseEvent hover(QEvent::MouseMove, over, box->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &hover);
  const QString reading = Child<QLabel>(*window, "lblReading")->text();
  const QString time = QString::number(static_cast<double>(view.FrameAt(plotWidth / 2)) / 11025.0, 'f', 3);
  EXPECT_TRUE(reading.startsWith(time + QStringLiteral(" s"))) << reading.toStdString();
  EXPECT_TRUE(reading.contains(QStringLiteral("F0 1"))) << reading.toStdString();   // the 140 Hz voice
  EXPECT_TRUE(reading.contains(QStringLiteral(" dB"))) << reading.toStdString();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(box, &leave);
  EXPECT_TRUE(Child<QLabel>(*window, "lblReading")->text().isEmpty());

  // Shift+Space plays the whole take from its start.
  QAction* whole = Action(*window, "actPlayWhole");
  EXPECT_EQ(whole->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Space));
  whole->trigger();
  ASSERT_TRUE(window->GetPlayback().IsPlaying());
  EXPECT_LT(window->GetPlayback().GetPosition(), cursor);
  Action(*window, "actStopPlay")->trigger();
  EXPECT_GT(length, cursor);
}

}  // namespace
}  // namespace vowelscope
