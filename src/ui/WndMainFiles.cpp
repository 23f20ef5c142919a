// The main window's sessions on disk: saving the take, opening a saved one, and the question before a
// take that was never saved is replaced, so that no recording is lost without the user's word.
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <array>

#include "base/Error.h"
#include "base/Stringutilities.h"
#include "base/Fileutilities.h"
#include "engine/Sessionfiles.h"
#include "engine/Sessiontext.h"
#include "ui/Chartboxes.h"
#include "ui/Filetext.h"
#include "ui/WndMain.h"

namespace vowelscope {

const char* const TfrmMain::kAskSaveTake = "録音を保存しますか?";

bool TfrmMain::FileThere(const std::string& name) const {
  return hooks.fileExists ? hooks.fileExists(name) : FileExists(name);
}

QString TfrmMain::StartFolder() const { return QFile::decodeName(settings.GetLastFolder().c_str()); }

void TfrmMain::RememberFolder(const QString& file) {
  const std::string folder = NarrowPath(QFileInfo(file).absolutePath());
  if (folder == settings.GetLastFolder()) return;
  settings.SetLastFolder(folder);
  SaveSettings();
}

bool TfrmMain::SessionExists(const std::string& path) const {
  for (const std::string& name : SessionFileNames(path)) {
    if (FileThere(name)) return true;
  }
  return false;
}

bool TfrmMain::SaveTake() {
  QString file;
  if (hooks.chooseSaveFile) {
    file = hooks.chooseSaveFile();
  } else {
    // The user's own name is used as typed: no extension is added, the Engine derives the three names.
    QFileDialog dialog(this, QString(), StartFolder(), QStringLiteral("音声ファイル(*.wav)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The window asks itself, for the three files of the session and not only for the name typed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().front();
  }
  if (file.isEmpty()) return false;
  const std::string path = NarrowPath(file);
  if (SessionExists(path)) {
    const QString question = QStringLiteral("%1 は既に存在します。\n置き換えますか?").arg(QFileInfo(file).fileName());
    if (!AskYesNo(question)) return false;
  }
  SaveSession(take, path);
  // Only a save that went through makes its folder the next dialogs' and its name a recent file: a
  // folder that could not be written would only fail again.
  RememberFolder(file);
  take.SetFile(SessionFileNames(path)[0], false);
  // Saved: the copy kept against a crash has done its work.
  engine.DiscardRecovery();
  AddRecentFile(QFile::decodeName(SessionFileNames(path)[0].c_str()));
  return true;
}

void TfrmMain::actSaveExecute() { SaveTake(); }

TfrmMain::TakeAnswer TfrmMain::AskSaveTake() {
  const QString question = QString::fromUtf8(kAskSaveTake);
  if (hooks.askSaveTake) return hooks.askSaveTake(question);
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  // Access keys, as in every other prompt of the window: S saves, N drops, Esc cancels.
  box.button(QMessageBox::Save)->setText(QStringLiteral("保存(&S)"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない(&N)"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return TakeAnswer::Save;
    case QMessageBox::Discard: return TakeAnswer::Discard;
    default: return TakeAnswer::Cancel;
  }
}

bool TfrmMain::MayReplaceTake() {
  if (!take.IsUnsaved()) return true;
  switch (AskSaveTake()) {
    case TakeAnswer::Save:
      // A failed save raises and so ends the command too, with its message.
      return SaveTake();
    case TakeAnswer::Discard:
      engine.DiscardRecovery();
      return true;
    case TakeAnswer::Cancel:
      break;
  }
  return false;
}

void TfrmMain::actLoadExecute() {
  if (!MayReplaceTake()) return;
  QString file;
  if (hooks.chooseOpenFile) {
    file = hooks.chooseOpenFile();
  } else {
    // Any of the session's three files opens it.
    file = QFileDialog::getOpenFileName(this, QString(), StartFolder(),
                                        QStringLiteral("セッションのファイル (*.wav *.f0 *.fr);;すべてのファイル (*)"));
  }
  if (file.isEmpty()) return;
  OpenSession(file);
}

void TfrmMain::OpenSession(const QString& file) {
  RememberFolder(file);
  const std::string path = NarrowPath(file);
  // A save cut short may have left a file under another name for a moment.
  RecoverSession(path);
  const std::array<std::string, 3> names = SessionFileNames(path);
  for (size_t i = 0; i < names.size(); ++i) {
    if (FileThere(names[i])) continue;
    // A sound without its analyses: offer to make them, as for any audio file.
    if (i > 0) return OfferFileAnalysis(names[0], kSessionFileParts[i].missingMessage);
    throw Error(kSessionFileParts[i].missingMessage);
  }
  // The take announces that it was opened, and the charts show it.
  LoadSession(take, path, settings);
  AddRecentFile(file);
}

}  // namespace vowelscope
