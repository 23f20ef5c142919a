// The main window's readings on the formant chart: the F1 and F2 under the mouse and the nearest guide,
// on the status bar beside the messages, as the lower chart reads out its time and tracks.
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>

#include <functional>

#include "charts/Formantchart.h"
#include "charts/Formantreading.h"
#include "ui/Chartboxes.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

// Hands the mouse's moves over the chart, and its leaving, to the window.
class ChartHover : public QObject {
 public:
  ChartHover(QWidget* parent, std::function<void(const QPoint*)> onHover)
      : QObject(parent), onHover(std::move(onHover)) {
    parent->setMouseTracking(true);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      onHover(&at);
    } else if (event->type() == QEvent::Leave) {
      onHover(nullptr);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(const QPoint*)> onHover;
};

}  // namespace

void TfrmMain::InstallFormantHover() {
  pbxFormant->installEventFilter(new ChartHover(pbxFormant, [this](const QPoint* at) { pbxFormantHover(at); }));
}

void TfrmMain::pbxFormantHover(const QPoint* position) {
  std::optional<FormantReading> reading;
  if (position != nullptr) {
    const int width = pbxFormant->width() - FormantChart::kPlotLeft;
    const int height = pbxFormant->height() - FormantChart::kPlotTop;
    const Point pixel{position->x() - FormantChart::kPlotLeft, position->y() - FormantChart::kPlotTop};
    reading = FormantReadingAt(pixel, width, height, FormantView::FromSettings(settings), SelectedRegions());
  }
  if (reading) {
    lblReading->setText(QString::fromStdString(FormantReadingText(*reading)));
  } else {
    lblReading->clear();
  }
}

}  // namespace vowelscope
