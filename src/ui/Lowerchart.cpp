#include "ui/Lowerchart.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "charts/Fzerochart.h"
#include "charts/Lowerview.h"
#include "ui/Chartboxes.h"
#include "ui/QtCanvas.h"
#include "ui/Timebox.h"

namespace vowelscope {

namespace {

constexpr double kWheelScrollFraction = 0.1;  // of the plot width per wheel notch

void SetScrollRange(QScrollBar& bar, const FZeroScrollRange& range) {
  // With a page the last position shows the last page; the page is the thumb's size, while a click in
  // the track moves by the large change.
  if (range.pageSize > 0) {
    bar.setRange(range.minimum, std::max(range.minimum, range.maximum - range.pageSize + 1));
    bar.setPageStep(range.pageSize);
  } else {
    // The whole take fits in the chart: nothing to scroll to.
    bar.setRange(range.minimum, range.minimum);
    bar.setPageStep(TLowerChart::kLargeChange);
  }
}

}  // namespace

void TLowerChart::Attach(TResizePanel* panel, TTimeBox* timeBox, QScrollBar* scrollBar, Hooks chartHooks) {
  box = timeBox;
  bar = scrollBar;
  hooks = std::move(chartHooks);
  box->SetOnPaint([this](QPainter& painter) { Paint(painter); });
  box->SetOnWheel([this](double steps, bool zoom, int x) { hooks.run([=, this] { Wheel(steps, zoom, x); }); });
  box->SetOnPress([this](int x) { hooks.run([=, this] { view.Press(x - FZeroChart::kPlotLeft); }); });
  box->SetOnDrag([this](int x) { hooks.run([=, this] { Drag(x - FZeroChart::kPlotLeft); }); });
  box->SetOnRelease([this](int x) { hooks.run([=, this] { Release(x - FZeroChart::kPlotLeft); }); });
  box->SetOnHover([this](int x) {
    view.SetHover(x >= 0 ? x - FZeroChart::kPlotLeft : -1);
    hooks.hover(view.GetHover());
  });
  bar->setPageStep(kLargeChange);
  QObject::connect(bar, &QScrollBar::valueChanged, box, [this] {
    view.SetScroll(bar->value());
    ShowView();
  });
  // A click in the track moves by the large change, not by the page the thumb shows.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, box, [this](int action) {
    if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->value() + kLargeChange);
    if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->value() - kLargeChange);
  });
  panel->SetOnResize([this] {
    hooks.run([this] {
      view.SetPlotWidth(FZeroChart::GetPlotWidth(box->ChartWidth()));
      ShowView();
    });
  });
}

void TLowerChart::Repaint() {
  if (box != nullptr) box->update();
}

void TLowerChart::Paint(QPainter& painter) {
  QtCanvas canvas(painter);
  view.Paint(canvas, box->ChartWidth(), box->ChartHeight(), hooks.playback());
}

void TLowerChart::ShowNewTake() {
  if (view.NewTake(FZeroChart::GetPlotWidth(box->ChartWidth()))) ShowBar();
}

void TLowerChart::ShowView() {
  view.ViewChanged();
  ShowBar();
}

void TLowerChart::ShowBar() {
  const TimeView& time = view.GetTimeView();
  {
    const QSignalBlocker quiet(bar);
    SetScrollRange(*bar, FZeroChart::LiveScrollRange(box->ChartWidth(), time.GetLength(), time.GetWindowFrames()));
    bar->setValue(time.GetScroll());
  }
  box->update();
}

void TLowerChart::FollowLiveEnd(uint64_t frames) {
  // A bar left elsewhere by the last take falls into the new, shorter range with the first value.
  const bool atEnd = bar->value() >= bar->maximum();
  const FZeroScrollRange range =
      FZeroChart::LiveScrollRange(box->ChartWidth(), frames, view.GetTimeView().GetWindowFrames());
  {
    const QSignalBlocker quiet(bar);
    SetScrollRange(*bar, range);
    if (atEnd) bar->setValue(range.position);
  }
  view.Grow(frames, bar->value());
  box->update();
}

void TLowerChart::FollowPlayback(uint32_t position) {
  if (view.FollowPlayback(box->ChartWidth(), position)) {
    ShowView();
    return;
  }
  box->update();
}

void TLowerChart::ZoomAbout(double factor, int anchor) {
  if (view.ZoomBy(factor, anchor)) ShowView();
}

void TLowerChart::ZoomIn() { ZoomAbout(1.0 / kZoomStep, view.ZoomAnchor(hooks.playback())); }

void TLowerChart::ZoomOut() { ZoomAbout(kZoomStep, view.ZoomAnchor(hooks.playback())); }

void TLowerChart::Wheel(double steps, bool zoom, int x) {
  if (zoom) {
    // Away from the user zooms in, as in most programs that zoom with Ctrl and the wheel.
    ZoomAbout(std::pow(kZoomStep, -steps), x - FZeroChart::kPlotLeft);
    return;
  }
  // Away from the user goes back in time, as a page scrolls up.
  const double columns = -steps * kWheelScrollFraction * view.GetTimeView().GetPlotWidth();
  if (view.ScrollBy(std::lround(columns))) ShowView();
}

void TLowerChart::Drag(int x) {
  if (!view.Drag(x)) return;
  hooks.selectionChanged();
  box->update();
}

void TLowerChart::Release(int x) {
  bool droppedSelection = false;
  if (!view.Release(x, droppedSelection)) return;
  if (droppedSelection) hooks.selectionChanged();
  box->update();
}

}  // namespace vowelscope
