// The main window's ways in for files besides its dialogs: the command line, a drop on the window and
// ファイル → 最近使ったファイル, each opening a file as the File menu's commands would; and the title,
// which names the take on screen and marks it while it is unsaved.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Fileutilities.h"
#include "engine/Sessionfiles.h"
#include "engine/Sessiontext.h"
#include "ui/DlgHelp.h"
#include "ui/Filetext.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

const char* const kFileMissing = "ファイルが見つかりません。";
const char* const kUntitled = "無題";

// The local files among what was dragged: what a file manager or a desktop drags.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.append(url.toLocalFile());
  }
  return files;
}

}  // namespace

const char* const TfrmMain::kAppTitle = "Vowelscope β";

void TfrmMain::OpenFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  RunCommand([&] { OpenFile(files.front()); });
  if (files.size() > 1) {
    ShowWarning(QStringLiteral("一度に開けるのは 1 つのファイルです。ほかの %1 個は開きませんでした。").arg(files.size() - 1));
  }
}

void TfrmMain::OpenFile(const QString& file) {
  if (engine.IsRecording() || engine.IsAnalysing()) return;
  const QString absolute = QFileInfo(file).absoluteFilePath();
  const std::string path = NarrowPath(absolute);
  // A save cut short may have left the session's files under other names for a moment.
  RecoverSession(path);
  const std::array<std::string, 3> names = SessionFileNames(path);
  const bool textPart = path == names[1] || path == names[2];
  if (!textPart && !FileThere(path)) {
    throw Error(std::string(kFileMissing) + "\n" + path);
  }
  if (!MayReplaceTake()) return;
  // A sound with its analyses beside it, or one of the analyses, is a session; any other sound is
  // analysed, as 音声ファイルを分析 does.
  if (textPart || FileThere(names[1]) || FileThere(names[2])) {
    OpenSession(absolute);
  } else {
    AnalyseChosenFile(absolute);
  }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!engine.IsRecording() && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  OpenFiles(files);
}

void TfrmMain::AddRecentFile(const QString& file) {
  const std::string name = NarrowPath(QFileInfo(file).absoluteFilePath());
  std::vector<std::string> files = settings.GetRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  files.insert(files.begin(), name);
  settings.SetRecentFiles(files);
  SaveSettings();
  FillRecentMenu();
}

void TfrmMain::RemoveRecentFile(const QString& file) {
  const std::string name = NarrowPath(file);
  std::vector<std::string> files = settings.GetRecentFiles();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  settings.SetRecentFiles(files);
  SaveSettings();
  FillRecentMenu();
}

void TfrmMain::OpenRecentFile(const QString& file) {
  const std::string path = NarrowPath(file);
  const std::array<std::string, 3> names = SessionFileNames(path);
  // A session is still there while any of its three files is.
  const bool there = FileThere(path) || ((path == names[1] || path == names[2]) && SessionExists(path));
  if (!there) {
    RemoveRecentFile(file);
    ShowWarning(QStringLiteral("%1\n%2 (最近使ったファイルから外しました)").arg(QString::fromUtf8(kFileMissing), file));
    return;
  }
  OpenFile(file);
}

void TfrmMain::FillRecentMenu() {
  if (mnuRecent == nullptr) return;
  mnuRecent->clear();
  const std::vector<std::string> files = settings.GetRecentFiles();
  int number = 1;
  for (const std::string& name : files) {
    const QString file = QFile::decodeName(name.c_str());
    // 1 to 9 and 0 as access keys, the folder in the tooltip and the status bar.
    const QString caption = QStringLiteral("&%1 %2").arg(number % 10).arg(QFileInfo(file).fileName().replace(
        QLatin1Char('&'), QStringLiteral("&&")));
    QAction* action = mnuRecent->addAction(caption);
    action->setObjectName(QStringLiteral("actRecentFile%1").arg(number - 1));
    action->setData(file);
    action->setToolTip(file);
    action->setStatusTip(file);
    connect(action, &QAction::triggered, this, [this, file] { RunCommand([this, file] { OpenRecentFile(file); }); });
    ++number;
  }
  mnuRecent->setEnabled(!files.empty());
}

void TfrmMain::actHelpExecute() {
  if (helpWindow == nullptr) {
    helpWindow = new TfrmHelp(this);
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
  }
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
}

void TfrmMain::UpdateTitle() {
  QString name = QFile::decodeName(take.GetName().c_str());
  bool haveTake = take.IsUnsaved();
  if (!haveTake && !engine.IsRecording() && !engine.IsAnalysing()) haveTake = engine.GetSound()->GetLength() > 0;
  if (name.isEmpty() && haveTake) name = QString::fromUtf8(kUntitled);
  const QString title = name.isEmpty() ? QString::fromUtf8(kAppTitle)
                                       : name + QStringLiteral("[*] - ") + QString::fromUtf8(kAppTitle);
  if (title != windowTitle()) setWindowTitle(title);
  setWindowModified(take.IsUnsaved());
}

}  // namespace vowelscope
