/*
 * Shows a frameless, modal analysis box with a progress bar and lets it close only once the
 * analysis has ended. BarPosition turns a callback's position into a bar value, and SetPosition
 * shows it. Finish sets the finished flag that closeEvent and showEvent both read. Esc and window
 * closes are swallowed before that point.
 */
#include "ui/DlgProgress.h"

#include "base/Callback.h"
#include "ui/Dialogfont.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace vowelscope {

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmProgress"));
  setFont(DialogFont(8));
  setModal(true);
  setFixedSize(Scaled(340), Scaled(96));

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Bevel1->setLineWidth(2);
  Bevel1->setGeometry(0, 0, Scaled(340), Scaled(96));

  Label1 = new QLabel(QStringLiteral("分析中..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(Scaled(28), Scaled(20));

  pbrProgress = new QProgressBar(this);
  pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
  pbrProgress->setGeometry(Scaled(28), Scaled(48), Scaled(282), Scaled(21));
  pbrProgress->setRange(0, BarMaximum);
  pbrProgress->setValue(0);
  pbrProgress->setTextVisible(false);
}

TfrmProgress::~TfrmProgress() = default;

// Scales the position by maximum minus minimum onto 0..BarMaximum in 64-bit arithmetic, so the
// product cannot overflow int. A position halfway through the range gives half of BarMaximum. An
// empty or reversed range gives 0.
int TfrmProgress::BarPosition(const ProgressCallbackParams& params) {
  const int64_t range = static_cast<int64_t>(params.maximum) - params.minimum;
  if (range <= 0) return 0;
  const int64_t value = static_cast<int64_t>(BarMaximum) * params.position / range;
  return static_cast<int>(std::clamp<int64_t>(value, 0, BarMaximum));
}

void TfrmProgress::SetPosition(int position) { pbrProgress->setValue(std::clamp(position, 0, BarMaximum)); }

// The flag is set before done(), so an early Finish is still seen later by showEvent.
void TfrmProgress::Finish() {
  finished = true;
  if (isVisible()) done(QDialog::Accepted);
}

void TfrmProgress::reject() {
  // Esc and the window manager's close do not end the analysis box.
}

void TfrmProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (finished) {
    // The analysis ended before the box appeared: close it as soon as its modal loop runs.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
  }
}

// Closing is ignored until Finish has run.
void TfrmProgress::closeEvent(QCloseEvent* event) {
  if (finished) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

}  // namespace vowelscope
