// The window's commands follow the take and the devices as they change: at the moment of each change,
// with nothing that asks again later, and a late message about an earlier recording changes nothing.
#include "ui/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Wndmaintestsupport.h"
#include "sound/Recordingformat.h"
#include "support/Testfolder.h"
#include "ui/DlgProgress.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using wndtest::Action;
using wndtest::WaitUntil;

// The commands whose state changes with the take and the devices, as on or off.
using States = std::map<std::string, bool>;

States Commands(const TfrmMain& window) {
  States states;
  for (const char* name : {"actStartRecord", "actStopRecord", "actStartPlay", "actPlayWhole", "actStopPlay",
                           "actSave", "actLoad", "actAnalyseFile", "actReanalyse"}) {
    states[name] = Action(window, name)->isEnabled();
  }
  return states;
}

// files: save, open and analyse a file; play: both play commands.
States Expected(bool record, bool stop, bool play, bool stopPlay, bool files, bool reanalyse) {
  return {{"actStartRecord", record}, {"actStopRecord", stop},  {"actStartPlay", play},
          {"actPlayWhole", play},     {"actStopPlay", stopPlay}, {"actSave", files},
          {"actLoad", files},         {"actAnalyseFile", files}, {"actReanalyse", reanalyse}};
}

const States kIdleNoTake = Expected(true, false, false, false, true, false);
const States kIdleWithTake = Expected(true, false, true, false, true, true);
const States kRecording = Expected(false, true, false, false, false, false);
// Stopped, the analysis not yet reported: nothing plays or analyses a take that is being analysed.
const States kAnalysing = Expected(true, false, false, false, true, false);
const States kPlaying = Expected(false, false, false, true, true, true);

// Runs `seen` at the moment the analysis box hides, before anything else runs: what the window shows
// when the take's verdict closes it.
class AtTheBoxsEnd : public QObject {
 public:
  explicit AtTheBoxsEnd(std::function<void()> seen) : seen(std::move(seen)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~AtTheBoxsEnd() override { QApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (qobject_cast<TfrmProgress*>(watched) != nullptr && event->type() == QEvent::Hide) {
      ++closed;
      seen();
    }
    return false;
  }

  int closed = 0;

 private:
  std::function<void()> seen;
};

class MainWindowActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("wndactions");
    fs::create_directories(folder / "regions");
    hooks.showError = [this](const QString& message) { errors.push_back(message.toStdString()); };
    opened = wndtest::OpenInMemoryWindow(folder, hooks);
  }

  void TearDown() override { opened.window.reset(); }

  // Until the analysis box has come and gone and nothing else is modal.
  bool WaitForTheVerdict(const AtTheBoxsEnd& watch, int boxes) {
    return WaitUntil([&] {
      return watch.closed == boxes && !window->IsAnalysisPending() && QApplication::activeModalWidget() == nullptr;
    });
  }

  fs::path folder;
  TfrmMain::Hooks hooks;
  std::vector<std::string> errors;
  wndtest::InMemoryWindow opened;
  std::unique_ptr<TfrmMain>& window = opened.window;
  std::shared_ptr<VirtualWaveIn>& input = opened.input;
  std::shared_ptr<VirtualWaveOut>& output = opened.output;
};

// Each change is seen in the commands when it happens: the tests never ask the window to look again,
// and nothing waits for a later look.
TEST_F(MainWindowActionsTest, EachChangeOfTheTakeOrTheDevices_SetsTheCommandsAtOnce) {
  EXPECT_EQ(Commands(*window), kIdleNoTake);
  EXPECT_FALSE(window->isWindowModified());

  input->SetSourceSamples(wndtest::Voice(0.6, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  EXPECT_EQ(Commands(*window), kRecording);
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));

  // The stop makes the take unsaved and its analysis pending at once; the box closes on the verdict
  // with the commands already those of a take that can be played.
  std::vector<States> atTheEnd;
  AtTheBoxsEnd watch([&] { atTheEnd.push_back(Commands(*window)); });
  Action(*window, "actStopRecord")->trigger();
  EXPECT_TRUE(window->IsTakeUnsaved());
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_EQ(Commands(*window), kAnalysing);
  ASSERT_TRUE(WaitForTheVerdict(watch, 1));
  ASSERT_EQ(atTheEnd.size(), 1u);
  EXPECT_EQ(atTheEnd[0], kIdleWithTake) << "as the box closed";
  EXPECT_EQ(Commands(*window), kIdleWithTake);

  // A playback the output ends by itself gives the commands back when its end comes.
  output->SetManual();
  Action(*window, "actStartPlay")->trigger();
  EXPECT_EQ(Commands(*window), kPlaying);
  QTimer* playing = wndtest::Child<QTimer>(*window, "tmrPlaying");
  ASSERT_TRUE(WaitUntil([&] { return playing->isActive(); }));
  ASSERT_TRUE(WaitUntil([&] {
    output->Step(kRecordingBlockFrames);
    return !playing->isActive();
  }));
  EXPECT_EQ(Commands(*window), kIdleWithTake) << "after the playback ended by itself";

  // An analysis that fails closes its box on the failure, the take on screen still playable.
  const fs::path text = folder / "notes.wav";
  std::ofstream(text) << "not a recording\n";
  hooks.chooseAudioFile = [&] { return QString::fromStdString(text.string()); };
  Action(*window, "actAnalyseFile")->trigger();
  ASSERT_TRUE(WaitForTheVerdict(watch, 2));
  ASSERT_EQ(atTheEnd.size(), 2u);
  EXPECT_EQ(atTheEnd[1], kIdleWithTake) << "as the box closed on the failure";
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(window->IsTakeUnsaved()) << "the recording is still the take";
}

// The end of a recording reaches the window as a message from the capture thread. A user who stopped
// one take and started the next before that message came (a loaded machine, two quick presses) lost the
// new take: the late message ended it at once, as if its own capture had ended.
TEST_F(MainWindowActionsTest, TheLateEndOfAStoppedRecording_DoesNotEndTheNextOne) {
  input->SetSourceSamples(wndtest::Voice(0.3, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  Action(*window, "actStopRecord")->trigger();
  // The first take's analysis ends while the window handles nothing, as on a machine too busy to.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (window->GetEngine().IsAnalysing() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(window->GetEngine().IsAnalysing());

  const std::vector<int16_t> next = wndtest::Voice(0.5, 220, 300, 2200);
  input->SetSourceSamples(next, VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(window->GetEngine().IsRecording());
  EXPECT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }, 10000)) << "the next take was ended early";
  EXPECT_TRUE(window->GetEngine().IsRecording());
  EXPECT_EQ(Commands(*window), kRecording);
  ASSERT_TRUE(wndtest::StopRecordAndWaitForTheAnalysis(*window));
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), next.size());
  EXPECT_EQ(Commands(*window), kIdleWithTake);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace vowelscope
