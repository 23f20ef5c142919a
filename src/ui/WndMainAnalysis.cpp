// The main window's analyses of sound that was not just recorded: any audio file, a session's sound
// without its analyses, and the take on screen again after the settings changed. The Engine does the
// work on its worker; the window shows the progress box until the take reports the verdict, and the
// charts show the new take from that report.
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>

#include "base/Error.h"
#include "base/Stringutilities.h"
#include "ui/Chartboxes.h"
#include "ui/Filetext.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr int kConversionMessageMs = 15000;
const char* const kAudioFilter =
    "音声ファイル (*.wav *.wave *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.au *.caf *.w64);;"
    "すべてのファイル (*)";
const char* const kReanalysisFailed = "再分析を開始できませんでした。";

}  // namespace

bool TfrmMain::AskYesNo(const QString& question) {
  if (hooks.askYesNo) return hooks.askYesNo(question);
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle), question, QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
  box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TfrmMain::actAnalyseFileExecute() {
  if (engine.IsRecording()) return;
  if (!MayReplaceTake()) return;
  QString file;
  if (hooks.chooseAudioFile) {
    file = hooks.chooseAudioFile();
  } else {
    file = QFileDialog::getOpenFileName(this, QString(), StartFolder(), QString::fromUtf8(kAudioFilter));
  }
  if (file.isEmpty()) return;
  AnalyseChosenFile(file);
}

void TfrmMain::AnalyseChosenFile(const QString& file) {
  RememberFolder(file);
  AnalyseFile(NarrowPath(file));
  AddRecentFile(file);
}

void TfrmMain::AnalyseFile(const std::string& path) {
  // The playback timer reads the formant track, which the analysis replaces.
  StopPlayback();
  // The file is read and converted on the Engine's worker, behind the progress box from the start.
  take.BeginAnalysis(AnalysisOf::Sound);
  if (!engine.StartFileAnalysis(path)) {
    take.EndAnalysis(false);
    throw Error(kAnalysisStartFailed);
  }
  if (!ShowAnalysisProgress()) {
    // Nothing was replaced: the take on screen stays as it was, and the message names the file.
    const std::string& message = engine.GetAnalysisError();
    throw Error(message.empty() ? std::string(kAnalysisStartFailed) : message);
  }
  take.SetFile(path, true);
  if (!engine.GetImportWarning().empty()) {
    // Stays until the next message: the take on screen is not the whole recording.
    ShowWarning(QString::fromStdString(engine.GetImportWarning()));
  } else {
    statusBar()->showMessage(QString::fromStdString(engine.GetImportDescription()), kConversionMessageMs);
  }
}

void TfrmMain::OfferFileAnalysis(const std::string& wavePath, const char* missing) {
  const QString question = QString::fromUtf8(missing) + QStringLiteral("\n音声ファイルだけを分析しますか？");
  if (AskYesNo(question)) AnalyseFile(wavePath);
}

void TfrmMain::actReanalyseExecute() {
  if (engine.IsRecording() || engine.IsAnalysing()) return;
  if (engine.GetSound()->GetLength() == 0) return;
  StopPlayback();
  take.BeginAnalysis(AnalysisOf::Sound);
  if (!engine.StartReanalysis()) {
    take.EndAnalysis(false);
    throw Error(kReanalysisFailed);
  }
  if (!ShowAnalysisProgress()) throw Error(kAnalysisStartFailed);
}

void TfrmMain::OfferReanalysis() {
  if (engine.IsRecording() || engine.IsAnalysing() || engine.GetSound()->GetLength() == 0) return;
  if (AskYesNo(QStringLiteral("表示中の音声を新しい設定で再分析しますか？"))) actReanalyseExecute();
}

}  // namespace vowelscope
