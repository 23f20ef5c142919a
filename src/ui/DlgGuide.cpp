/*
 * Builds the guide dialog from one take. The constructor finds the take's steady stretches once
 * and shows a table row for each, with start and length in seconds, rounded F1 and F2, and a combo
 * box for the vowel name; with no stretches it shows a message instead. Labels reads the combo
 * boxes back in row order, and UpdateOk, run whenever a name or the speaker changes, enables OK.
 * accept then either just closes, when fitting to a speaker, or builds regions from the kept
 * track, the stretches and the labels and writes them into the folder.
 */
#include "ui/DlgGuide.h"

#include "config/Guideset.h"
#include "sound/Recordingformat.h"
#include "ui/Dialogfont.h"
#include "ui/Filetext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vowelscope {

namespace {

// Table column indices; ColumnCount stays last, as it sizes the table.
enum Column { ColumnPlay, ColumnStart, ColumnLength, ColumnF1, ColumnF2, ColumnLabel, ColumnCount };

// Enabled only, so the cell can be neither selected nor edited.
QTableWidgetItem* NumberCell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Trimmed and converted to UTF-8, so a name of spaces alone becomes empty and leaves its stretch
// out.
std::string Bytes(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

const char* const TfrmGuide::kNoSteadyStretch =
    "安定した母音区間が見つかりません。\n母音をひとつずつ 0.2 秒以上のばして録音してください。";

TfrmGuide::TfrmGuide(const std::vector<FormantValue>& track, const std::string& recording,
                     const std::vector<std::string>& captions, const std::string& folder, QWidget* parent,
                     Purpose purpose)
    : QDialog(parent), purpose(purpose), track(track), recording(recording), folder(folder) {
  const bool fitting = purpose == Purpose::FitToSpeaker;
  setObjectName(QStringLiteral("frmGuide"));
  setWindowTitle(fitting ? QStringLiteral("ガイドを話者に合わせる") : QStringLiteral("ガイドを作成"));
  setFont(DialogFont(9));
  setModal(true);

  // this->track is the member copy, which accept later hands to BuildGuideRegions with these same
  // stretches.
  stretches = SteadyStretchFinder::Find(this->track);

  lblRecording = new QLabel(QStringLiteral("録音: %1").arg(FileTextToDisplay(recording)), this);
  lblRecording->setObjectName(QStringLiteral("lblRecording"));

  lblNone = new QLabel(QString::fromUtf8(kNoSteadyStretch), this);
  lblNone->setObjectName(QStringLiteral("lblNone"));
  lblNone->setVisible(stretches.empty());

  grdStretches = new QTableWidget(static_cast<int>(stretches.size()), ColumnCount, this);
  grdStretches->setObjectName(QStringLiteral("grdStretches"));
  grdStretches->setHorizontalHeaderLabels({QString(), QStringLiteral("開始 (秒)"), QStringLiteral("長さ (秒)"),
                                           QStringLiteral("F1 (Hz)"), QStringLiteral("F2 (Hz)"),
                                           QStringLiteral("母音")});
  grdStretches->verticalHeader()->setVisible(false);
  grdStretches->setSelectionMode(QAbstractItemView::NoSelection);
  grdStretches->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grdStretches->horizontalHeader()->setSectionResizeMode(ColumnLabel, QHeaderView::Stretch);
  grdStretches->setVisible(!stretches.empty());

  // The leading empty entry makes every row start unnamed; blank captions and repeats after
  // display conversion are dropped.
  QStringList offered{QString()};
  for (const std::string& caption : captions) {
    const QString text = FileTextToDisplay(caption);
    if (!text.trimmed().isEmpty() && !offered.contains(text)) offered.push_back(text);
  }
  grdStretches->setColumnHidden(ColumnPlay, true);  // until there is a player
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) {
    const SteadyStretch& s = stretches[static_cast<size_t>(i)];
    auto* play = new QPushButton(QStringLiteral("再生"), grdStretches);
    play->setToolTip(QStringLiteral("この区間を聞く"));
    // The handler captures the row index and reads the stretch at click time; it does nothing
    // until SetPlayer supplies a player.
    connect(play, &QPushButton::clicked, this, [this, i] {
      const SteadyStretch& stretch = stretches[static_cast<size_t>(i)];
      if (player) player(stretch.first, stretch.count);
    });
    grdStretches->setCellWidget(i, ColumnPlay, play);
    // Block index and count times kRecordingBlockSeconds give seconds: with 25 ms blocks, a
    // stretch at block 8 lasting 12 blocks shows 0.20 and 0.30.
    grdStretches->setItem(i, ColumnStart, NumberCell(QString::number(s.first * kRecordingBlockSeconds, 'f', 2)));
    grdStretches->setItem(i, ColumnLength, NumberCell(QString::number(s.count * kRecordingBlockSeconds, 'f', 2)));
    grdStretches->setItem(i, ColumnF1, NumberCell(QString::number(std::lround(s.f1))));
    grdStretches->setItem(i, ColumnF2, NumberCell(QString::number(std::lround(s.f2))));
    auto* label = new QComboBox(grdStretches);
    // A fit only counts the set's own vowels, so only those are offered.
    label->setEditable(!fitting);
    // Typed text becomes the current name without joining the box's list.
    label->setInsertPolicy(QComboBox::NoInsert);
    label->addItems(offered);
    label->setCurrentIndex(0);
    grdStretches->setCellWidget(i, ColumnLabel, label);
    connect(label, &QComboBox::currentTextChanged, this, &TfrmGuide::UpdateOk);
  }

  edtSpeaker = new QLineEdit(this);
  edtSpeaker->setObjectName(QStringLiteral("edtSpeaker"));
  edtSpeaker->setPlaceholderText(QStringLiteral("ガイド一覧に表示される名前"));
  connect(edtSpeaker, &QLineEdit::textChanged, this, &TfrmGuide::UpdateOk);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("話者名(&N):"), edtSpeaker);
  edtSpeaker->setVisible(!fitting);
  // QFormLayout made the label itself, so it has to be hidden apart from the field.
  if (fitting) form->labelForField(edtSpeaker)->setVisible(false);

  auto* buttons = new QDialogButtonBox(this);
  btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmGuide::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmGuide::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblRecording);
  layout->addWidget(lblNone);
  layout->addWidget(grdStretches, 1);
  layout->addLayout(form);
  layout->addWidget(buttons);
  resize(580, stretches.empty() ? 160 : 360);

  // With no stretches Labels is empty, so OK starts and stays disabled.
  UpdateOk();
}

TfrmGuide::~TfrmGuide() = default;

QComboBox* TfrmGuide::LabelBox(int i) const {
  return qobject_cast<QComboBox*>(grdStretches->cellWidget(i, ColumnLabel));
}

QPushButton* TfrmGuide::PlayButton(int i) const {
  return qobject_cast<QPushButton*>(grdStretches->cellWidget(i, ColumnPlay));
}

// An empty function hides the play column again; the buttons stay in every row.
void TfrmGuide::SetPlayer(std::function<void(size_t first, size_t count)> play) {
  player = std::move(play);
  grdStretches->setColumnHidden(ColumnPlay, !player);
}

std::vector<std::string> TfrmGuide::Labels() const {
  std::vector<std::string> labels;
  // Empty strings are kept, so index i still matches stretch i.
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) labels.push_back(Bytes(LabelBox(i)->currentText()));
  return labels;
}

void TfrmGuide::UpdateOk() {
  // Something to write and a name for the selector to show it by.
  bool labelled = false;
  for (const std::string& label : Labels()) labelled = labelled || !label.empty();
  // A fit asks for no speaker, so named vowels alone enable OK.
  btnOk->setEnabled(labelled && (purpose == Purpose::FitToSpeaker || !edtSpeaker->text().trimmed().isEmpty()));
}

void TfrmGuide::accept() {
  if (!btnOk->isEnabled()) return;  // Enter in a field reaches here too
  if (purpose == Purpose::FitToSpeaker) {
    QDialog::accept();
    return;
  }
  const auto regions = BuildGuideRegions(track, stretches, Labels());
  GuideSetInfo info;
  info.caption = Bytes(edtSpeaker->text());
  info.recording = recording;
  std::string path;
  // An empty region list is reported like a failed write, without WriteGuideSet being called.
  if (regions.empty() || !WriteGuideSet(folder, info, regions, path)) {
    // Everything entered stays, so the user can free the folder (or make it writable) and press OK again.
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("ガイドを保存できませんでした。\n%1").arg(FileTextToDisplay(folder)));
    return;
  }
  // Set only here, so WrittenPath stays empty after Cancel, a failure or a fit.
  writtenPath = path;
  QDialog::accept();
}

}  // namespace vowelscope
