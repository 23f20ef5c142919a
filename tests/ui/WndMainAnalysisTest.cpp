// The window's analyses of sound it did not just record: an audio file in another format, a session's
// sound without its analyses, and the take on screen again after the settings changed.
#include "ui/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../sound/Soxfiles.h"
#include "Wndmaintestsupport.h"
#include "support/Testfolder.h"
#include "ui/DlgOption.h"
#include "ui/DlgProgress.h"
#include "ui/Numedit.h"
#include "ui/Wndmessages.h"
#include "platform/Virtualwavein.h"
#include "platform/Virtualwaveout.h"

namespace vowelscope {
namespace {

using wndtest::Action;
using wndtest::Child;

namespace fs = std::filesystem;

// Median F0 of the frames the chart shows as voiced.
double MedianF0(const FZeroResult& result) {
  // Only voiced frames are kept, since unvoiced ones would pull the median down. For example,
  // voiced values {210, 190, 205, 200} sort to {190, 200, 205, 210}, and index 4/2 = 2 gives 205:
  // the upper of the two middle values, with no averaging.
  std::vector<double> f0;
  for (const FZeroValue& v : result.values) {
    if (IsVoiced(v)) f0.push_back(v.frequency);
  }
  // With no voiced frame the result is 0, so a test expecting a pitch fails by its distance from
  // it instead of indexing an empty vector.
  if (f0.empty()) return 0.0;
  std::sort(f0.begin(), f0.end());
  return f0[f0.size() / 2];
}

// Each test gets a fresh window on virtual input and output devices, with settings and regions
// under its own test folder. The hooks record errors and questions instead of showing boxes.
class WindowAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("wndanalysis");
    // This keeps the application from quitting when a box or the window closes between commands
    // and tests.
    QApplication::setQuitOnLastWindowClosed(false);
    TfrmMain::Environment environment;
    environment.input = std::make_shared<VirtualWaveIn>();
    environment.output = std::make_shared<VirtualWaveOut>();
    environment.settingsFile = (folder / "Settings.ini").string();
    environment.regionsFolder = (folder / "regions").string();
    environment.hooks = wndtest::Forwarding(hooks);
    window = std::make_unique<TfrmMain>(std::move(environment));
    // Errors and questions are appended in order, so tests can check both their count and their
    // text. askYesNo returns whatever `answer` holds at the moment of the question.
    hooks.showError = [this](const QString& message) { errors.push_back(message.toStdString()); };
    hooks.askYesNo = [this](const QString& question) {
      questions.push_back(question.toStdString());
      return answer;
    };
    window->show();
    QApplication::processEvents();
  }

  // The window goes first, since it was given paths inside the folder. Removing the folder then
  // takes its settings, regions and sound files with it.
  void TearDown() override {
    window.reset();
    fs::remove_all(folder);
  }

  // Chooses `file` in the analysis command and runs it; the progress box has come and gone on return.
  void AnalyseFile(const fs::path& file) {
    // The file is captured by value because the lambda stays in the hooks after this helper
    // returns.
    hooks.chooseAudioFile = [file] { return QString::fromStdString(file.string()); };
    Action(*window, "actAnalyseFile")->trigger();
    // An ASSERT in a void helper ends only the helper, not the test, so callers go on even after a
    // timeout.
    ASSERT_TRUE(wndtest::WaitUntil([&] { return !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown(); }));
  }

  fs::path MakeVoice(const std::string& name, double pitch, const std::string& soxOptions) {
    const fs::path file = folder / name;
    // EXPECT is used rather than ASSERT because the helper returns a value. A failed conversion
    // makes the test fail later, on the missing or wrong file.
    EXPECT_TRUE(soxfiles::Convert(wndtest::Voice(1.0, pitch), wndtest::kRate, soxOptions, file));
    return file;
  }

  fs::path folder;
  // The window asks these; set before or during a test (Forwarding reads them at each question).
  TfrmMain::Hooks hooks;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  // This is the answer given to every yes/no question; tests change it between commands.
  bool answer = true;
};

TEST_F(WindowAnalysisTest, AStereoFileAt44100Hz_IsShownAsTheTake_WithItsF0_AndTheConversionInTheStatusBar) {
  AnalyseFile(MakeVoice("phone.wav", 200.0, "-r 44100 -c 2"));
  // errors.front() is evaluated only when the expectation fails, that is, when errors is not
  // empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // One second of sound at the test rate after conversion from 44.1 kHz, with a tolerance of one
  // recording block.
  EXPECT_NEAR(static_cast<double>(window->GetEngine().GetSound()->GetLength()), wndtest::kRate, kRecordingBlockFrames);
  ASSERT_NE(window->GetEngine().GetFZeroResult(), nullptr);
  EXPECT_NEAR(MedianF0(*window->GetEngine().GetFZeroResult()), 200.0, 2.0) << "within 1 %";
  // There is one formant value per block, with a partial last block counted. For example, 1000
  // frames in blocks of 300 give (1000 + 299) / 300 = 4.
  EXPECT_EQ(window->GetEngine().GetFormantTrack()->size(),
            (window->GetEngine().GetSound()->GetLength() + kRecordingBlockFrames - 1) / kRecordingBlockFrames);
  EXPECT_FALSE(window->GetWavePeaks().empty());
  EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "44100 Hz ステレオ → 11025 Hz モノラルに変換しました");
  EXPECT_TRUE(Action(*window, "actStartPlay")->isEnabled());
  EXPECT_TRUE(Action(*window, "actReanalyse")->isEnabled());
}

TEST_F(WindowAnalysisTest, FilesThatCannotBeRead_SayWhy_AndKeepTheTakeOnScreen_ACutOneIsShownWithAWarning) {
  AnalyseFile(MakeVoice("good.flac", 180.0, "-r 48000"));
  const auto result = window->GetEngine().GetFZeroResult();
  const uint32_t length = window->GetEngine().GetSound()->GetLength();
  const auto peaks = window->GetWavePeaks();

  // The file has a .wav name but text content, so it must be rejected by what it holds, not by its
  // extension.
  const fs::path text = folder / "notes.wav";
  std::ofstream(text) << "not a recording\n";
  AnalyseFile(text);

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "この形式の音声ファイルは読み込めません。\nnotes.wav");
  // This is a pointer comparison: the failed read must leave the very same result object in place.
  EXPECT_EQ(window->GetEngine().GetFZeroResult(), result);
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), length);
  EXPECT_EQ(window->GetWavePeaks().size(), peaks.size());

  // A file cut short is shown as far as it goes, and the status bar says so, naming it.
  const fs::path cut = folder / "cut.flac";
  fs::copy_file(folder / "good.flac", cut);
  // Half the bytes keep the start of the file but end the audio part way.
  fs::resize_file(cut, fs::file_size(cut) / 2);
  AnalyseFile(cut);
  // Still one error: the cut file is reported in the status bar, not by a second error message.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_LT(window->GetEngine().GetSound()->GetLength(), length);
  const std::string status = window->statusBar()->currentMessage().toStdString();
  EXPECT_NE(status.find("途中で切れています"), std::string::npos) << status;
  EXPECT_NE(status.find("cut.flac"), std::string::npos) << status;
}

// Notes every bar position the analysis posts to the window, before the window handles it.
class ProgressWatch : public QObject {
 public:
  // Returning the base result lets every event still reach the window; the filter only observes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The first touch of an event posted by the worker, its type included, comes after the receipt.
    TMessageEvent::Received(event);
    if (event->type() == UM_ANALYSIS_PROGRESS) {
      // For this event type, wParam carries the bar position.
      positions.push_back(static_cast<TMessageEvent*>(event)->wParam);
    }
    return QObject::eventFilter(watched, event);
  }
  std::vector<int> positions;
};

TEST_F(WindowAnalysisTest, AnalysingAFile_MovesOneBarFromStartToEnd_ThatNeverGoesBack) {
  // Long enough for the reading, the blocks and the F0 pass to report many steps each.
  const fs::path file = folder / "long.wav";
  // Twenty seconds of 44.1 kHz stereo makes the reading, with its conversion, a long enough step
  // to report often.
  ASSERT_TRUE(soxfiles::Convert(wndtest::Voice(20.0, 180.0), wndtest::kRate, "-r 44100 -c 2", file));
  ProgressWatch watch;
  window->installEventFilter(&watch);
  AnalyseFile(file);
  window->removeEventFilter(&watch);
  EXPECT_TRUE(errors.empty());
  const std::vector<int>& bar = watch.positions;
  // More than 20 positions are required so that the check that the bar never goes back has
  // something to compare.
  ASSERT_GT(bar.size(), 20u);
  EXPECT_LT(bar.front(), TfrmProgress::BarMaximum / 10) << "starts near the left with the reading";
  EXPECT_EQ(bar.back(), TfrmProgress::BarMaximum) << "ends full";
  // An ASSERT inside the loop stops at the first backward step instead of reporting every later
  // one.
  for (size_t i = 1; i < bar.size(); ++i) ASSERT_GE(bar[i], bar[i - 1]) << "step " << i;
}

TEST_F(WindowAnalysisTest, OpeningALoneWave_OffersItsAnalysis_InsteadOfTheMissingFileError) {
  const fs::path lone = MakeVoice("take.wav", 150.0, "");
  hooks.chooseOpenFile = [lone] { return QString::fromStdString(lone.string()); };

  answer = false;
  Action(*window, "actLoad")->trigger();
  ASSERT_EQ(questions.size(), 1u);
  // rfind with position 0 searches only at the start, so this is a starts-with check.
  EXPECT_EQ(questions[0].rfind("F0 ファイルが見つかりません。", 0), 0u) << questions[0];
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), 0u) << "declined: nothing is analysed";

  answer = true;
  Action(*window, "actLoad")->trigger();
  ASSERT_TRUE(wndtest::WaitUntil([&] { return !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown(); }));
  EXPECT_TRUE(errors.empty());
  // With no sox options the file is already at the test rate, so the length is exactly one second,
  // with no block tolerance.
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), static_cast<uint32_t>(wndtest::kRate));
  ASSERT_NE(window->GetEngine().GetFZeroResult(), nullptr);
  EXPECT_NEAR(MedianF0(*window->GetEngine().GetFZeroResult()), 150.0, 1.5) << "within 1 %";
  EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "11025 Hz モノラルの音声を読み込みました");
}

TEST_F(WindowAnalysisTest, Reanalysis_AfterTheF0RangeChanged_UpdatesTheF0WithoutRecordingAgain) {
  AnalyseFile(MakeVoice("take.ogg", 220.0, "-r 44100 -c 2"));
  const auto before = window->GetEngine().GetFZeroResult();
  ASSERT_NE(before, nullptr);
  ASSERT_NEAR(MedianF0(*before), 220.0, 2.2);
  const uint32_t length = window->GetEngine().GetSound()->GetLength();

  // The new range through the options box; its offer to analyse again is declined, the command does it.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<TNumEdit*>(QStringLiteral("edtF0Min"))->setText(QStringLiteral("60"));
    dialog->findChild<TNumEdit*>(QStringLiteral("edtF0Max"))->setText(QStringLiteral("150"));
    dialog->accept();
  });
  answer = false;
  Action(*window, "actOption")->trigger();
  // 150 Hz lies below the 220 Hz voice, so a real new analysis must change every voiced frame.
  ASSERT_EQ(window->GetSettings().GetF0Max(), 150);
  EXPECT_EQ(window->GetEngine().GetFZeroResult(), before) << "declined: not analysed yet";
  Action(*window, "actReanalyse")->trigger();
  ASSERT_TRUE(wndtest::WaitUntil([&] { return !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown(); }));
  const auto after = window->GetEngine().GetFZeroResult();
  ASSERT_NE(after, before);
  // The extra 0.5 Hz allows for rounding of stored frequencies at the upper bound.
  for (const FZeroValue& v : after->values) ASSERT_LE(v.frequency, 150.5f) << "the new range bounds every frame";
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), length);
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowAnalysisTest, OptionsConfirmedWithATakeOnScreen_OfferReanalysis) {
  AnalyseFile(MakeVoice("take.wav", 200.0, "-r 22050"));
  const auto before = window->GetEngine().GetFZeroResult();
  // OK in the options box as soon as it is up.
  QTimer::singleShot(0, [] {
    // Nothing is changed in the box, yet confirming with a take on screen still asks once;
    // `answer` is true, so reanalysis runs.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  Action(*window, "actOption")->trigger();
  ASSERT_TRUE(wndtest::WaitUntil([&] { return !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown(); }));
  ASSERT_EQ(questions.size(), 1u);
  // A new result object, compared by pointer, shows that the analysis ran again even with
  // unchanged settings.
  EXPECT_NE(window->GetEngine().GetFZeroResult(), before) << "analysed again";

  // Cancelled: no question.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  Action(*window, "actOption")->trigger();
  // The count stays at the one question from the confirmed box above.
  EXPECT_EQ(questions.size(), 1u);
}

}  // namespace
}  // namespace vowelscope
