// The main window's pictures and data out: ファイル → 画像を書き出す (the formant chart, the lower chart or
// both, as PNG, SVG or PDF at a chosen size), Ctrl+C copying the chart under the mouse as an image, and
// the practice attempts saved as a CSV table.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>

#include "base/Error.h"
#include "charts/Attemptstable.h"
#include "charts/Fzerochart.h"
#include "platform/Temporaryfile.h"
#include "ui/Chartboxes.h"
#include "ui/Chartexport.h"
#include "ui/QtCanvas.h"
#include "ui/Timebox.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

// Thrown as Error when a picture or the CSV table cannot be written, so the command stops with
// this message and the folder is not remembered.
const char* const kPictureFailed = "画像を書き出せませんでした。";
const char* const kCsvFailed = "CSV ファイルを保存できませんでした。";
constexpr int kFormantShare = 2;  // of three parts of a picture of both charts; the lower chart has one

}  // namespace

void TfrmMain::CreateExportActions() {
  // Each export action runs its handler through RunCommand, as the window's other actions do; the
  // member pointer is captured by value, so one lambda serves all three.
  const auto make = [this](QAction*& action, const char* name, const char* caption, void (TfrmMain::*execute)()) {
    action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, execute] { RunCommand([this, execute] { (this->*execute)(); }); });
  };
  make(actExportPicture, "actExportPicture", "画像を書き出す(&I)...", &TfrmMain::actExportPictureExecute);
  make(actCopyChart, "actCopyChart", "図をコピー(&C)", &TfrmMain::actCopyChartExecute);
  make(actSaveAttempts, "actSaveAttempts", "練習の記録を CSV で保存(&V)...", &TfrmMain::actSaveAttemptsExecute);
  actCopyChart->setShortcut(QKeySequence::Copy);
}

// Each insert goes just above before, so the three actions keep this order and the separator falls
// between them and before; with actExit that puts them between the recent files and Exit.
void TfrmMain::AddExportMenu(QMenu* file, QAction* before) {
  file->insertAction(before, actExportPicture);
  file->insertAction(before, actCopyChart);
  file->insertAction(before, actSaveAttempts);
  file->insertSeparator(before);
}

void TfrmMain::PaintPicture(QPainter& painter, QSize logical, int imageScale, PictureCharts charts) {
  // Both charts share the height two to one, in whole pixels: 900 gives the formant chart 600 and
  // the lower chart 300; 901 gives 600 and 301.
  const int formantHeight = charts == PictureCharts::Both ? logical.height() * kFormantShare / (kFormantShare + 1)
                                                          : logical.height();
  if (charts != PictureCharts::Lower) {
    // The trail is copied and the whole take brought up to date here as in the window's own paint,
    // so the picture matches the screen.
    const std::vector<FormantValue> trail = formantTrail.Snapshot();
    UpdateWholeTake();
    QtCanvas canvas(painter);
    canvas.SetImageScale(imageScale);
    formantChart.Paint(canvas, logical.width(), formantHeight, trail, settings, SelectedRegions());
  }
  if (charts == PictureCharts::Formant) return;
  const int top = charts == PictureCharts::Both ? formantHeight : 0;
  const QSize size(logical.width(), logical.height() - top);
  // The shift down to the lower chart is undone by restore, so the caller's painter comes back
  // unmoved.
  painter.save();
  painter.translate(0, top);
  {
    QtCanvas canvas(painter);
    canvas.SetImageScale(imageScale);
    lowerView.PaintPicture(canvas, size.width(), size.height(), ShownPlayback());
  }
  painter.restore();
}

std::optional<TfrmMain::PictureRequest> TfrmMain::AskPicture() {
  // A hook, when set, replaces both dialogs and gives the request as it is.
  if (hooks.choosePicture) return hooks.choosePicture();
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("画像を書き出す"));
  auto* form = new QFormLayout(&dialog);
  auto* charts = new QComboBox(&dialog);
  charts->addItems({QStringLiteral("フォルマント図"), QStringLiteral("下の図 (F0・波形/スペクトログラム)"),
                    QStringLiteral("両方 (上下に)")});
  form->addRow(QStringLiteral("図(&C):"), charts);
  auto* width = new QSpinBox(&dialog);
  auto* height = new QSpinBox(&dialog);
  // Both sides stay within 200 to 8000 pixels; a doubled window size beyond that is clamped by the
  // spin box.
  for (QSpinBox* box : {width, height}) {
    box->setRange(200, 8000);
    box->setSuffix(QStringLiteral(" px"));
  }
  // Twice the window's charts by default: sharp in print, and the axes scaled with the rest.
  width->setValue(2 * pbxFormant->width());
  height->setValue(2 * pbxFormant->height());
  // Only the height follows the chart chosen: with a 300-high formant box and a 200-high lower
  // box, the items give 600, 400 and 1000.
  connect(charts, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
    const int lower = 2 * lowerChart.GetBox()->height();
    const int formant = 2 * pbxFormant->height();
    height->setValue(index == 0 ? formant : index == 1 ? lower : formant + lower);
  });
  form->addRow(QStringLiteral("幅(&W):"), width);
  form->addRow(QStringLiteral("高さ(&H):"), height);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QString selectedFilter;
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("画像を書き出す"), StartFolder(),
      QStringLiteral("PNG 画像 (*.png);;SVG 図 (*.svg);;PDF 文書 (*.pdf)"), &selectedFilter);
  if (path.isEmpty()) return std::nullopt;
  PictureRequest request;
  request.path = path;
  // A name typed without a suffix takes the chosen type's.
  if (!PictureFormatOf(path)) {
    request.path += selectedFilter.contains(QLatin1String("svg")) ? QStringLiteral(".svg")
                    : selectedFilter.contains(QLatin1String("pdf")) ? QStringLiteral(".pdf")
                                                                    : QStringLiteral(".png");
  }
  // The item's position is taken as the PictureCharts value, so the items must stay in the enum's
  // order.
  request.charts = static_cast<PictureCharts>(charts->currentIndex());
  request.size = QSize(width->value(), height->value());
  return request;
}

void TfrmMain::actExportPictureExecute() {
  const std::optional<PictureRequest> request = AskPicture();
  if (!request) return;
  const bool written = WritePicture(request->path, request->size, [&](QPainter& painter, QSize logical, int scale) {
    PaintPicture(painter, logical, scale, request->charts);
  });
  // The charts' caches were made for the picture's size; the window's paint makes its own again.
  pbxFormant->update();
  lowerChart.Repaint();
  // The charts are refreshed before any throw, so a failed write still leaves the window painted
  // for its own size.
  if (!written) throw Error(kPictureFailed);
  RememberFolder(request->path);
}

void TfrmMain::actCopyChartExecute() {
  // The chart the mouse was last over, as it is on screen; the formant chart when neither.
  const bool lower = lowerView.GetHover() >= 0;
  QWidget* box = lower ? static_cast<QWidget*>(lowerChart.GetBox()) : static_cast<QWidget*>(pbxFormant);
  // The image has the box's size on screen, so the copy matches what the user sees.
  const QImage image = RenderPicture(box->size(), [&](QPainter& painter, QSize logical, int scale) {
    PaintPicture(painter, logical, scale, lower ? PictureCharts::Lower : PictureCharts::Formant);
  });
  pbxFormant->update();
  lowerChart.Repaint();
  QGuiApplication::clipboard()->setImage(image);
}

void TfrmMain::actSaveAttemptsExecute() {
  QString path;
  // The hook, when set, stands in for the save dialog; an empty path cancels.
  if (hooks.chooseCsvFile) {
    path = hooks.chooseCsvFile();
  } else {
    path = QFileDialog::getSaveFileName(this, QStringLiteral("練習の記録を保存"), StartFolder(),
                                        QStringLiteral("CSV ファイル (*.csv)"));
  }
  if (path.isEmpty()) return;
  // Each attempt of the practice score becomes a row, written together with the current target's
  // name.
  const std::string text = AttemptsCsv(practice.GetScore().Attempts(), settings.GetCurrentTarget());
  // The whole file is replaced at once; the folder is remembered only after that write succeeds.
  if (!platform::ReplaceFileContents(QFile::encodeName(path).toStdString(), text)) throw Error(kCsvFailed);
  RememberFolder(path);
}

}  // namespace vowelscope
