// The main window's commands on the F0 chart's view of the take: zooming with the wheel and the keys
// about the mouse or the playback cursor, scrolling with the wheel, and the whole take at once.
#include <cmath>

#include "charts/Fzerochart.h"
#include "ui/Timebox.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr double kZoomStep = 1.5;            // per key press or wheel notch
constexpr double kWheelScrollFraction = 0.1;  // of the plot width per wheel notch

}  // namespace

int TfrmMain::ZoomAnchor() const {
  const int width = timeView.GetPlotWidth();
  if (hoverX >= 0 && hoverX < width) return hoverX;
  if (playback.IsPlaying()) {
    const int64_t cursor = timeView.ColumnOf(playback.GetPosition());
    if (cursor >= 0 && cursor < width) return static_cast<int>(cursor);
  }
  return width / 2;
}

void TfrmMain::ZoomAbout(double factor, int anchor) {
  if (timeView.ZoomBy(factor, anchor)) ShowTimeView();
}

void TfrmMain::pbxFZeroWheel(double steps, bool zoom, int x) {
  if (zoom) {
    // Away from the user zooms in, as in most programs that zoom with Ctrl and the wheel.
    ZoomAbout(std::pow(kZoomStep, -steps), x - FZeroChart::kPlotLeft);
    return;
  }
  // Away from the user goes back in time, as a page scrolls up.
  const double columns = -steps * kWheelScrollFraction * timeView.GetPlotWidth();
  const int before = timeView.GetScroll();
  timeView.ScrollBy(std::lround(columns));
  if (timeView.GetScroll() != before) ShowTimeView();
}

void TfrmMain::actZoomInExecute() { ZoomAbout(1.0 / kZoomStep, ZoomAnchor()); }

void TfrmMain::actZoomOutExecute() { ZoomAbout(kZoomStep, ZoomAnchor()); }

void TfrmMain::actZoomWholeExecute() {
  timeView.ZoomWhole();
  ShowTimeView();
}

}  // namespace vowelscope
