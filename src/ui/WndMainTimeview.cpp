// The main window's commands on the lower chart's view of the take: zooming with the keys, the whole
// take or the selection at once; the selection and the reading under the mouse on the status bar.
// The wheel, the click that places the play cursor and the drag that selects are the chart's own.
#include <QLabel>
#include <QStatusBar>

#include "charts/Timereading.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

QString Seconds(uint64_t frames, double rate) { return QString::number(static_cast<double>(frames) / rate, 'f', 3); }

}  // namespace

void TfrmMain::actZoomInExecute() { lowerChart.ZoomIn(); }

void TfrmMain::actZoomOutExecute() { lowerChart.ZoomOut(); }

void TfrmMain::actZoomWholeExecute() {
  lowerView.ZoomWhole();
  lowerChart.ShowView();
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
  if (lowerView.ZoomToSelection()) lowerChart.ShowView();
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
