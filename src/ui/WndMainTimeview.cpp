// The main window's commands on the lower chart's view of the take: zooming with the wheel and the keys
// about the mouse or the playback cursor, scrolling with the wheel, the whole take or the selection at
// once; a click placing the play cursor and a drag selecting a stretch, which Space plays.
#include <QLabel>
#include <QStatusBar>

#include <cmath>

#include "charts/Fzerochart.h"
#include "charts/Timereading.h"
#include "ui/Timebox.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr double kZoomStep = 1.5;            // per key press or wheel notch
constexpr double kWheelScrollFraction = 0.1;  // of the plot width per wheel notch

QString Seconds(uint64_t frames, double rate) { return QString::number(static_cast<double>(frames) / rate, 'f', 3); }

}  // namespace

void TfrmMain::ZoomAbout(double factor, int anchor) {
  if (lowerView.ZoomBy(factor, anchor)) ShowTimeView();
}

void TfrmMain::pbxFZeroWheel(double steps, bool zoom, int x) {
  if (zoom) {
    // Away from the user zooms in, as in most programs that zoom with Ctrl and the wheel.
    ZoomAbout(std::pow(kZoomStep, -steps), x - FZeroChart::kPlotLeft);
    return;
  }
  // Away from the user goes back in time, as a page scrolls up.
  const double columns = -steps * kWheelScrollFraction * lowerView.GetTimeView().GetPlotWidth();
  if (lowerView.ScrollBy(std::lround(columns))) ShowTimeView();
}

void TfrmMain::actZoomInExecute() {
  ZoomAbout(1.0 / kZoomStep, lowerView.ZoomAnchor(ShownPlayback()));
}

void TfrmMain::actZoomOutExecute() {
  ZoomAbout(kZoomStep, lowerView.ZoomAnchor(ShownPlayback()));
}

void TfrmMain::actZoomWholeExecute() {
  lowerView.ZoomWhole();
  ShowTimeView();
}

void TfrmMain::pbxFZeroDrag(int x) {
  if (!lowerView.Drag(x)) return;
  ShowSelection();
  pbxFZero->update();
}

void TfrmMain::pbxFZeroRelease(int x) {
  bool droppedSelection = false;
  if (!lowerView.Release(x, droppedSelection)) return;
  if (droppedSelection) ShowSelection();
  pbxFZero->update();
}

void TfrmMain::ShowSelection() {
  // The formant chart shows the selection's blocks.
  pbxFormant->update();
  const TimeView::Stretch& selection = lowerView.GetSelection();
  if (selection.last <= selection.first) {
    statusBar()->clearMessage();
    return;
  }
  const double rate = lowerView.GetTimeView().GetSampleRate();
  statusBar()->showMessage(QStringLiteral("選択: %1 – %2 s (長さ %3 s)")
                               .arg(Seconds(selection.first, rate), Seconds(selection.last, rate),
                                    Seconds(selection.last - selection.first, rate)));
}

void TfrmMain::actZoomSelectionExecute() {
  if (lowerView.ZoomToSelection()) ShowTimeView();
}

void TfrmMain::actPlayWholeExecute() {
  SoundMemoryStream* sound = engine.GetSound();
  if (sound == nullptr) return;
  StartPlaybackOf(*sound, 0);
}

void TfrmMain::ShowReading(int x) {
  const std::optional<TimeReading> reading = lowerView.ReadingAt(x);
  if (!reading) {
    lblReading->clear();
    return;
  }
  lblReading->setText(QString::fromStdString(ReadingText(*reading)));
}

}  // namespace vowelscope
