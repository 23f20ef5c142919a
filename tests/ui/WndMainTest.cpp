// The main window driven through its actions on in-memory sound devices: recording, the analysis box,
// playback with its timer, files, guide sets, and which commands are enabled in each state.
#include "ui/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QScrollBar>
#include <QToolBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Virtualwavein.h"
#include "platform/Virtualwaveout.h"
#include "Wndmaintestsupport.h"
#include "support/Testfolder.h"
#include "ui/DlgProgress.h"
#include "ui/Wndmessages.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using wndtest::kRate;
using wndtest::Voice;
using wndtest::Action;
using wndtest::Child;
using wndtest::WaitUntil;
using wndtest::Samples;
using TakeAnswer = TfrmMain::TakeAnswer;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so the
// later find checks then fail rather than throw.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sees the analysis box appear and go, however briefly it is shown.
class ProgressWatch : public QObject {
 public:
  // The filter sits on the application, not on a window, so it sees the analysis box even though
  // the window creates that box after the watch exists; the destructor takes it off again before
  // the watch goes.
  ProgressWatch() { QApplication::instance()->installEventFilter(this); }
  ~ProgressWatch() override { QApplication::instance()->removeEventFilter(this); }

  // Only Show and Hide events of TfrmProgress objects are counted; returning false lets every
  // event go on to its target unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (qobject_cast<TfrmProgress*>(watched) != nullptr) {
      if (event->type() == QEvent::Show) ++shown;
      if (event->type() == QEvent::Hide) ++hidden;
    }
    return false;
  }

  bool Seen() const { return shown > 0; }
  // Gone needs at least one showing and as many hidings as showings, so a box shown twice and
  // hidden once still counts as present.
  bool Gone() const { return shown > 0 && hidden == shown; }

  // Counters are public so tests can also assert exact counts, such as a box shown exactly once.
  int shown = 0;
  int hidden = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, so saved takes, settings and guide sets never carry over
    // between tests.
    folder = testsupport::TestFolder("wndmain");
    fs::create_directories(folder / "regions");
    // Closing a window must not end the test program's application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Only the path is set here; unless a test calls WriteSettings, the window opens with no
    // settings file at all.
    settingsFile = folder / "Settings.ini";
    // The tests expect the 01 set at index 0 and the 02 set at index 1 of the guide selector.
    WriteRegions("01-first.ini", "最初のガイド", 700, 1200);
    WriteRegions("02-second.ini", "二番目のガイド", 300, 2200);
  }

  // Destroys the window while the hooks, devices and error list it uses are still alive; the
  // showError hook captures this fixture.
  void TearDown() override { window.reset(); }

  // Writes one enabled region per set; the fit test reads the first set (700, 1200) as F1 640-760
  // and F2 1050-1350, so each length reaches that far on each side of its centre. The caption is
  // written as raw bytes, so a Shift_JIS caption goes into the file as given.
  void WriteRegions(const std::string& name, const std::string& caption, int f1, int f2) {
    std::ofstream(folder / "regions" / name, std::ios::binary)
        << "[Information]\nCaption=" << caption << "\n[Region0]\nEnabled=1\nF1Center=" << f1
        << "\nF2Center=" << f2 << "\nF1Length=60\nF2Length=150\nColor=16711680\n";
  }

  // Replaces the whole settings file, so a test states every setting it relies on.
  void WriteSettings(const std::string& text) { std::ofstream(settingsFile, std::ios::binary) << text; }

  // Fresh devices on each call, so a reopened window never inherits the old one's source samples,
  // manual mode or injected failures.
  void Open() {
    input = std::make_shared<VirtualWaveIn>();
    // Both devices start at full speed; tests that need a playback to stay at one position switch
    // the output to manual and step it by hand.
    input->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
    output = std::make_shared<VirtualWaveOut>();
    output->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
    TfrmMain::Environment environment;
    environment.input = input;
    environment.output = output;
    environment.settingsFile = settingsFile.string();
    environment.regionsFolder = (folder / "regions").string();
    // The window receives forwarders that consult the hooks member, not copies of the current
    // hooks.
    environment.hooks = wndtest::Forwarding(hooks);
    window = std::make_unique<TfrmMain>(std::move(environment));
    // Set after construction and still effective, because the forwarders read the hooks at each
    // question; any error is recorded rather than shown in a box.
    hooks.showError = [this](const QString& message) { errors.push_back(message.toStdString()); };
    window->show();
    // Lets the show and first layout finish before tests read sizes or paint pixels.
    QApplication::processEvents();
  }

  // Records `samples` (then the input stalls) and stops by the user; returns once the analysis box has
  // come and gone.
  void RecordAndAnalyse(const std::vector<int16_t>& samples, ProgressWatch* watch = nullptr) {
    // Stall means the input delivers nothing after these samples, so the recording keeps running
    // until the stop and the take can hold no more than these samples.
    input->SetSourceSamples(samples, VirtualWaveIn::AtEnd::Stall);
    Action(*window, "actStartRecord")->trigger();
    ASSERT_TRUE(window->GetEngine().IsRecording());
    // Only the device is drained here; the capture thread may still hold some of it when the stop
    // arrives.
    ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
    Action(*window, "actStopRecord")->trigger();
    // Until the take has the verdict: the worker may be done long before the window has heard of it.
    ASSERT_TRUE(WaitUntil([&] {
      // Every flag must clear: nothing queued for the window, no worker, no box, no modal widget,
      // and, when a watch is given, the box seen and hidden again.
      return !window->IsAnalysisPending() && !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown() &&
             QApplication::activeModalWidget() == nullptr && (watch == nullptr || watch->Gone());
    }));
    // One more pass so the repaints queued by the verdict land before pixels are counted.
    QApplication::processEvents();
  }

  // Pure red pixels of the F0 chart: its voiced frames.
  int RedDotPixels() { return wndtest::ColourPixels(*Child<QWidget>(*window, "pbxFZero"), QColor(255, 0, 0)); }

  // Enabled state of record, stop, play, stop play, options, save, open, about, exit.
  std::vector<bool> Enabled() {
    // The order is fixed so each test's table of nine booleans lines up with these actions.
    std::vector<bool> states;
    for (QAction* action : {Action(*window, "actStartRecord"), Action(*window, "actStopRecord"), Action(*window, "actStartPlay"), Action(*window, "actStopPlay"),
                            Action(*window, "actOption"), Action(*window, "actSave"), Action(*window, "actLoad"), Action(*window, "actAbout"), Action(*window, "actExit")}) {
      states.push_back(action->isEnabled());
    }
    return states;
  }

  fs::path folder;
  fs::path settingsFile;
  std::shared_ptr<VirtualWaveIn> input;
  std::shared_ptr<VirtualWaveOut> output;
  // The window asks these; set before or during a test (Forwarding reads them at each question).
  TfrmMain::Hooks hooks;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> errors;
};

TEST_F(MainWindowTest, RecordThenStop_ShowsTheAnalysisBox_ClosesItWhenDone_AndPaintsTheF0Dots) {
  // Records, stops and analyses a 1.5 s voice at 140 Hz, then checks the box, the result, the
  // waveform peaks, the chart and the track.
  Open();
  // No red pixels before any take: the dots counted later come from this take only.
  EXPECT_EQ(RedDotPixels(), 0);
  ProgressWatch watch;
  RecordAndAnalyse(Voice(1.5, 140), &watch);
  // Exactly one showing: the analysis box must not open twice for one stop.
  EXPECT_EQ(watch.shown, 1);
  EXPECT_TRUE(watch.Gone());
  EXPECT_TRUE(errors.empty());
  const auto result = window->GetEngine().GetFZeroResult();
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->values.empty());
  EXPECT_FALSE(window->GetWavePeaks().empty());
  // More than 50 pure red pixels means a good part of the voiced frames were drawn.
  EXPECT_GT(RedDotPixels(), 50);
  // The voice, less what the input still held when the stop came (the capture thread may lag behind).
  EXPECT_GT(window->GetEngine().GetSound()->GetLength(), Voice(1.5, 140).size() / 2);
  EXPECT_LE(window->GetEngine().GetSound()->GetLength(), Voice(1.5, 140).size());
  EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "a stop by the user is no limit";
  const std::vector<FormantValue>& track = *window->GetEngine().GetFormantTrack();
  // One value per delivered block, the last one partial.
  ASSERT_EQ(track.size(),
            (window->GetEngine().GetSound()->GetLength() + kRecordingBlockFrames - 1) / kRecordingBlockFrames);
  EXPECT_GT(track.back().f1, 0);
}

// The capture thread hands its blocks over through a queue and a wake-up: while the recording runs, each
// block reaches the window once and in order, its formants to the trail and its pitch to the take.
TEST_F(MainWindowTest, WhileRecording_EveryBlockReachesTheWindowOnceAndInOrder) {
  Open();
  // 120 blocks making 3 s puts each block at 25 ms.
  constexpr size_t kBlocks = 120;  // 3 s, delivered as fast as the capture thread takes them
  // The 3.1 s voice is cut to exactly 120 full blocks, so the counts below are exact and no
  // partial block is left.
  std::vector<int16_t> voice = Voice(3.1, 140);
  voice.resize(kBlocks * kRecordingBlockFrames);
  input->SetSourceSamples(voice, VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(window->GetEngine().IsRecording());
  const Take& take = window->GetEngine().GetTake();
  // Waits for the capture count first, then up to 10 s for the window to have handled the pitch of
  // every block.
  ASSERT_TRUE(WaitUntil([&] { return window->GetEngine().GetLiveTake().blocks == kBlocks; }));
  ASSERT_TRUE(WaitUntil([&] { return take.GetLivePitch().values.size() >= kBlocks; }, 10000));
  QApplication::processEvents();
  // Still recording: everything checked below came from the live path, not from the analysis after
  // a stop.
  ASSERT_TRUE(window->GetEngine().IsRecording());
  EXPECT_EQ(take.GetLivePitch().values.size(), kBlocks) << "every block once";
  // The trail holds the newest blocks' formants, newest first, as the capture thread measured them.
  const Engine::LiveTake live = window->GetEngine().GetLiveTake();
  const std::vector<FormantValue> trail = window->GetTrail();
  for (size_t k = 0; k < trail.size(); ++k) {
    // Entry k of the trail is block 119 − k: entry 0 is block 119, the newest.
    const FormantValue& measured = (*live.formants)[kBlocks - 1 - k];
    EXPECT_EQ(trail[k].f1, measured.f1) << "entry " << k;
    EXPECT_EQ(trail[k].f2, measured.f2) << "entry " << k;
  }
  // The pitch of each block with it: the voice at 140 Hz within 50 cents (about 4 Hz) once it is heard.
  size_t voiced = 0;
  for (const FZeroValue& pitch : take.GetLivePitch().values) {
    // A frequency of zero or less marks a block without a heard pitch; those are skipped.
    if (pitch.frequency <= 0.0f) continue;
    ++voiced;
    // 4.1 Hz around 140 Hz is just over the 50 cents the comment above allows.
    EXPECT_NEAR(pitch.frequency, 140.0f, 4.1f);
  }
  // More than 60 of the 120 blocks must carry a pitch.
  EXPECT_GT(voiced, kBlocks / 2);
  Action(*window, "actStopRecord")->trigger();
  // Stops and waits out the analysis so no worker or modal box is left running when the fixture
  // tears the window down.
  ASSERT_TRUE(WaitUntil([&] {
    return !window->IsAnalysisPending() && !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown() &&
           QApplication::activeModalWidget() == nullptr;
  }));
}

TEST_F(MainWindowTest, AfterARecording_TheTrailFadesOut_KeepingItsOrderUntilNothingIsLit) {
  Open();
  RecordAndAnalyse(Voice(1.5, 140));
  const std::vector<FormantValue>& track = *window->GetEngine().GetFormantTrack();
  // At least 40 blocks, enough to fill the trail checked below.
  ASSERT_GE(track.size(), 40u);
  // Part way: empty entries in front, then the last blocks of the take, newest first.
  const std::vector<FormantValue> trail = window->GetTrail();
  size_t faded = 0;
  while (faded < trail.size() && trail[faded].f1 == 0 && trail[faded].f2 == 0) ++faded;
  // If every entry were already dark, the order check below would check nothing.
  ASSERT_LT(faded, trail.size()) << "faded before it could be seen";
  for (size_t k = faded; k < trail.size(); ++k) {
    // The first lit entry is the last block of the take: with 3 faded entries, entry 3 matches the
    // track's last value, entry 4 the one before it.
    EXPECT_DOUBLE_EQ(trail[k].f1, track[track.size() - 1 - (k - faded)].f1) << "entry " << k;
  }
  // 40 blocks of 25 ms: about a second.
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<FormantValue> now = window->GetTrail();
    return std::all_of(now.begin(), now.end(), [](const FormantValue& v) { return v.f1 == 0 && v.f2 == 0; });
  }, 5000));
  // Once nothing is lit, the fade timer must stop rather than keep ticking.
  EXPECT_FALSE(Child<QTimer>(*window, "tmrFade")->isActive());
}

TEST_F(MainWindowTest, ANewRecordingOrAnOpenedSession_ClearsTheLastTakesDotsWaveformAndTrail) {
  Open();
  RecordAndAnalyse(Voice(1.0, 140));
  // Saved without an extension; the later open names take1.wav, the sound file saved alongside the
  // analyses.
  hooks.chooseSaveFile = [&] { return QString::fromStdString((folder / "take1").string()); };
  Action(*window, "actSave")->trigger();
  ASSERT_TRUE(errors.empty());
  // Counts trail entries still lit, by F1 above zero.
  const auto lit = [&] {
    const std::vector<FormantValue> trail = window->GetTrail();
    return std::count_if(trail.begin(), trail.end(), [](const FormantValue& v) { return v.f1 > 0; });
  };
  // A playback stopped half way leaves the trail lit where it stopped.
  const auto playHalfWay = [&] {
    // Manual output moves only when stepped, so the playback stays half way until stopped.
    output->SetManual();
    Action(*window, "actStartPlay")->trigger();
    // Half a second of frames at kRate.
    output->Step(kRate / 2);
    ASSERT_TRUE(WaitUntil([&] { return lit() > 0; }));
    Action(*window, "actStopPlay")->trigger();
    ASSERT_TRUE(WaitUntil([&] {
      // Waits until playback has ended, let go of its copy and stopped its timer, so the lit trail
      // left behind is what the next command finds.
      return !window->GetPlayback().IsPlaying() && !window->GetPlayback().HoldsCopy() &&
             !Child<QTimer>(*window, "tmrPlaying")->isActive();
    }));
    ASSERT_GT(lit(), 0);
  };
  playHalfWay();
  ASSERT_GT(RedDotPixels(), 50);

  // The input gives nothing yet: what shows is what the start left.
  input->SetSourceSamples({}, VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(window->GetEngine().IsRecording());
  EXPECT_EQ(RedDotPixels(), 0);
  EXPECT_TRUE(window->GetWavePeaks().empty());
  EXPECT_EQ(lit(), 0);
  window->close();  // drops the recording

  // A new window and new devices, starting from the saved session instead of a take.
  window.reset();
  Open();
  hooks.chooseOpenFile = [&] { return QString::fromStdString((folder / "take1.wav").string()); };
  // The first load brings the session in; after the half-way playback the same file is loaded
  // again, and that second load must clear the trail while drawing the session's own dots.
  Action(*window, "actLoad")->trigger();
  playHalfWay();
  Action(*window, "actLoad")->trigger();
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(lit(), 0);
  EXPECT_GT(RedDotPixels(), 50) << "the opened session's own dots";
}

TEST_F(MainWindowTest, ARecordingThatReachesItsLimit_GoesThroughTheSameAnalysis) {
  // A one-minute limit, so the recording must stop by itself at 60 s.
  WriteSettings("[Record]\nMaxRecordMinute=1\n");
  Open();
  std::vector<int16_t> samples = Voice(1.0, 120);
  // Silence at the end keeps the input delivering frames after the voice, so only the limit can
  // stop the recording.
  input->SetSourceSamples(samples, VirtualWaveIn::AtEnd::Silence);
  ProgressWatch watch;
  Action(*window, "actStartRecord")->trigger();
  // No stop is triggered: this waits for the window to stop, analyse and close the box on its own.
  ASSERT_TRUE(WaitUntil([&] {
    return watch.Gone() && !window->GetEngine().IsRecording() && !window->GetEngine().IsAnalysing() &&
           !window->IsAnalysisBoxShown() && QApplication::activeModalWidget() == nullptr;
  }));
  // Exactly 60 × kRate frames: the limit cuts the take at one minute, not at a block boundary past
  // it.
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), 60u * kRate);
  EXPECT_NE(window->GetEngine().GetFZeroResult(), nullptr);
  // The status bar tells this stop apart from a stop by the user, which leaves it empty.
  EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8(TfrmMain::kRecordLimitReached));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, AnAnalysisThatEndsBeforeTheBoxIsShown_ClosesItAtOnce) {
  Open();
  input->SetSourceSamples(Voice(0.3, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  Action(*window, "actStopRecord")->trigger();
  // Both messages are queued before the window gets to either of them.
  while (window->GetEngine().IsAnalysing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Made only now: the box has not been shown yet, because showing it is among the queued work.
  ProgressWatch watch;
  QElapsedTimer clock;
  clock.start();
  // Up to 10 s allowed, but the box must come and go within 5 s.
  ASSERT_TRUE(WaitUntil([&] { return watch.Gone() && QApplication::activeModalWidget() == nullptr; }, 10000));
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(window->IsAnalysisBoxShown());
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, AnAnalysisThatCannotRun_ClosesTheBoxAndSaysSo) {
  Open();
  input->SetSourceSamples(Voice(0.3, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  Action(*window, "actStopRecord")->trigger();
  // The report an Engine gives when its worker cannot start, ahead of the real one.
  QCoreApplication::postEvent(window.get(), new TMessageEvent(UM_ANALYSIS_DONE, 0));
  ProgressWatch watch;
  ASSERT_TRUE(WaitUntil([&] { return watch.Gone() && !errors.empty() && QApplication::activeModalWidget() == nullptr; }));
  // Exactly one error, the start failure, and nothing for the report that follows it.
  EXPECT_EQ(errors, std::vector<std::string>{TfrmMain::kAnalysisStartFailed});
  // The real worker still runs; once it is done and its report is handled, the box must still be
  // closed.
  ASSERT_TRUE(WaitUntil([&] { return !window->GetEngine().IsAnalysing(); }));
  QApplication::processEvents();
  EXPECT_FALSE(window->IsAnalysisBoxShown());
}

TEST_F(MainWindowTest, ClosingTheWindowWhileRecording_DropsTheRecordingWithoutTheBox) {
  Open();
  input->SetSourceSamples(Voice(0.5, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  ProgressWatch watch;
  window->close();
  // 200 ms with events handled, long enough for a box that was going to show to do so.
  QTest::qWait(200);
  EXPECT_FALSE(watch.Seen());
  EXPECT_FALSE(window->GetEngine().IsRecording());
  EXPECT_FALSE(window->GetEngine().IsAnalysing());
  // No result: a closed recording is dropped, not analysed.
  EXPECT_EQ(window->GetEngine().GetFZeroResult(), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, ARecordingThatCannotStart_IsReported) {
  Open();
  // The input fails when opened, so the start cannot begin recording.
  input->InjectFailure(WaveOperation::Open);
  Action(*window, "actStartRecord")->trigger();
  EXPECT_FALSE(window->GetEngine().IsRecording());
  EXPECT_EQ(errors, std::vector<std::string>{TfrmMain::kRecordStartFailed});
  // Record stays enabled, so the user can try again.
  EXPECT_TRUE(Action(*window, "actStartRecord")->isEnabled());
}

TEST_F(MainWindowTest, Playback_RunsTheTimerFromItsStartToItsEnd) {
  Open();
  const std::vector<int16_t> voice = Voice(1.0, 140);
  RecordAndAnalyse(voice);
  output->SetManual();
  Action(*window, "actStartPlay")->trigger();
  // The timer waits for the output to report that playback began, not for the command.
  EXPECT_FALSE(Child<QTimer>(*window, "tmrPlaying")->isActive());  // not before the output reports its start
  ASSERT_TRUE(WaitUntil([&] { return Child<QTimer>(*window, "tmrPlaying")->isActive(); }));
  // Playback works on a copy of the sound, held while it plays.
  EXPECT_TRUE(window->GetPlayback().HoldsCopy());
  output->Step(kRate / 2);
  // The timer rebuilds the trail for the position: half a second in, block 20.
  ASSERT_TRUE(WaitUntil([&] { return window->GetPlayback().GetPosition() > 0; }));
  // 50 ms for at least one timer tick after the position moved.
  QTest::qWait(50);
  const std::vector<FormantValue>& track = *window->GetEngine().GetFormantTrack();
  // Rounds the position to the nearest block: half a second is 20 blocks of 25 ms, and adding half
  // a block first turns 19.6 blocks into block 20.
  const uint32_t block = (window->GetPlayback().GetPosition() + kRecordingBlockFrames / 2) / kRecordingBlockFrames;
  ASSERT_LT(block, track.size());
  EXPECT_DOUBLE_EQ(window->GetTrail().front().f1, track[block].f1);

  // Full speed plays the rest out at once.
  output->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  ASSERT_TRUE(WaitUntil([&] { return !Child<QTimer>(*window, "tmrPlaying")->isActive(); }));
  // The copy is released once playback ends.
  EXPECT_FALSE(window->GetPlayback().HoldsCopy());
  // The whole recording, and the silent end frame.
  EXPECT_EQ(output->PlayedSamples().size(), window->GetEngine().GetSound()->GetLength() + 1);
  EXPECT_TRUE(Action(*window, "actStartPlay")->isEnabled());
}

TEST_F(MainWindowTest, OpeningFilesDuringPlayback_KeepsPlayingThePrivateCopy) {
  Open();
  RecordAndAnalyse(Voice(0.5, 120));
  const std::string base = (folder / "take1").string();
  // Saves the first, shorter take, to be opened while a different one plays.
  hooks.chooseSaveFile = [&] { return QString::fromStdString(base + ".wav"); };
  Action(*window, "actSave")->trigger();
  ASSERT_TRUE(errors.empty());

  const uint32_t firstLength = window->GetEngine().GetSound()->GetLength();
  // A second take with other pitch and formants, twice as long, so the two are easy to tell apart.
  RecordAndAnalyse(Voice(1.0, 200, 300, 2200));
  const SoundMemoryStream* recorded = window->GetEngine().GetSound();
  // Copies the second take's samples now, because the load below replaces the engine's sound.
  const auto* samples = reinterpret_cast<const int16_t*>(recorded->GetData());
  const std::vector<int16_t> second(samples, samples + recorded->GetLength());
  output->SetManual();
  Action(*window, "actStartPlay")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return Child<QTimer>(*window, "tmrPlaying")->isActive(); }));
  // Open stays available during playback.
  EXPECT_TRUE(Action(*window, "actLoad")->isEnabled());
  // The open hook gives the base name with another extension; the test expects the saved session
  // to load from it.
  hooks.chooseOpenFile = [&] { return QString::fromStdString(base + ".xyz"); };
  Action(*window, "actLoad")->trigger();
  ASSERT_TRUE(errors.empty());
  // The engine now holds the first take's length.
  EXPECT_EQ(window->GetEngine().GetSound()->GetLength(), firstLength);

  output->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  ASSERT_TRUE(WaitUntil([&] { return !Child<QTimer>(*window, "tmrPlaying")->isActive(); }));
  std::vector<int16_t> played = output->PlayedSamples();
  // What was played is the second take plus the end frame, not the session opened midway.
  ASSERT_EQ(played.size(), second.size() + 1);
  played.pop_back();
  EXPECT_EQ(played, second);
}

TEST_F(MainWindowTest, OpeningFiles_NamesTheFirstMissingOne) {
  Open();
  RecordAndAnalyse(Voice(0.3, 120));
  const fs::path base = folder / "take1";
  hooks.chooseSaveFile = [&] { return QString::fromStdString(base.string()); };
  Action(*window, "actSave")->trigger();
  ASSERT_TRUE(errors.empty());
  hooks.chooseOpenFile = [&] { return QString::fromStdString(base.string() + ".wav"); };

  // A sound without its analyses is offered for analysis instead, with what is missing; declined here.
  std::vector<std::string> questions;
  // Records each question and declines, so nothing is analysed.
  hooks.askYesNo = [&](const QString& question) {
    questions.push_back(question.toStdString());
    return false;
  };
  struct Case {
    const char* removed;
    const char* message;
    bool offered;
  };
  // Removals add up: first only .fr is missing, then .f0 as well, then .wav too; so F0 is named
  // ahead of FR, and WAVE ahead of both.
  const Case cases[] = {{".fr", "FR ファイルが見つかりません。", true},
                        {".f0", "F0 ファイルが見つかりません。", true},
                        {".wav", "WAVE ファイルが見つかりません。", false}};
  for (const Case& c : cases) {
    fs::remove(base.string() + c.removed);
    errors.clear();
    questions.clear();
    Action(*window, "actLoad")->trigger();
    // With the sound present, a missing analysis comes as a question, not an error.
    if (c.offered) {
      EXPECT_TRUE(errors.empty()) << c.removed;
      ASSERT_EQ(questions.size(), 1u) << c.removed;
      // rfind from position 0 checks that the question starts with the message.
      EXPECT_EQ(questions[0].rfind(c.message, 0), 0u) << questions[0];
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{c.message}) << c.removed;
      EXPECT_TRUE(questions.empty());
    }
  }
}

TEST_F(MainWindowTest, AnUnsavedTake_IsOfferedForSavingBeforeAnyCommandReplacesIt) {
  Open();
  // A saved session for the commands that open one; shorter than the takes, to tell them apart.
  RecordAndAnalyse(Voice(0.3, 200, 300, 2200));
  const std::string other = (folder / "other").string();
  hooks.chooseSaveFile = [&] { return QString::fromStdString(other); };
  Action(*window, "actSave")->trigger();
  ASSERT_TRUE(errors.empty());
  ASSERT_FALSE(window->IsTakeUnsaved());
  const uint32_t otherLength = window->GetEngine().GetSound()->GetLength();
  const QString otherWave = QString::fromStdString(other + ".wav");
  // Waits until no modal widget is open, used after a command that runs an analysis.
  const auto noModal = [] { return WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }); };

  struct Command {
    const char* name;
    std::function<void()> run;
    std::function<bool()> replaced;
  };
  // Each command has a check of whether it went ahead and replaced the take.
  const Command commands[] = {
      {"quit", [&] { window->close(); }, [&] { return !window->isVisible(); }},
      {"record",
       [&] {
         input->SetSourceSamples(Voice(0.3, 120), VirtualWaveIn::AtEnd::Stall);
         Action(*window, "actStartRecord")->trigger();
       },
       [&] { return window->GetEngine().IsRecording(); }},
      {"open",
       [&] {
         hooks.chooseOpenFile = [&] { return otherWave; };
         Action(*window, "actLoad")->trigger();
       },
       [&] { return window->GetEngine().GetSound()->GetLength() == otherLength; }},
      {"analyse",
       [&] {
         hooks.chooseAudioFile = [&] { return otherWave; };
         Action(*window, "actAnalyseFile")->trigger();
         // Analysing a file opens the analysis box; this waits for it to close before the checks.
         noModal();
       },
       [&] { return window->GetEngine().GetSound()->GetLength() == otherLength; }},
  };
  struct Answer {
    TakeAnswer answer;
    const char* saveAs;  // the name given to the save dialog; empty: the dialog is cancelled
    bool replaced;
  };
  // Cancel keeps the take; Save with a cancelled dialog keeps it; Save into a missing folder fails
  // with one error and keeps it; Discard and a successful save let the command go ahead.
  const Answer answers[] = {{TakeAnswer::Cancel, "", false},
                            {TakeAnswer::Save, "", false},
                            {TakeAnswer::Save, "no-such-folder/take", false},
                            {TakeAnswer::Discard, "", true},
                            {TakeAnswer::Save, "take", true}};
  for (const Command& command : commands) {
    for (const Answer& answer : answers) {
      const std::string what = std::string(command.name) + ", answer " + std::to_string(static_cast<int>(answer.answer)) +
                               ", saved as '" + answer.saveAs + "'";
      // After a quit that went ahead, a new window is opened, with new devices; the hooks stay,
      // being fixture members.
      if (!window->isVisible()) {
        window.reset();
        Open();
      }
      // Cleared before recording the next take, since starting that recording could ask about the
      // take left from the round before.
      hooks.askSaveTake = nullptr;
      RecordAndAnalyse(Voice(1.0, 140));
      ASSERT_TRUE(window->IsTakeUnsaved()) << what;
      const std::vector<int16_t> take = Samples(window->GetEngine().GetSound());
      // Removes last round's files so the existence check below sees only this round's save.
      for (const char* name : {"take.wav", "take.f0", "take.fr"}) fs::remove(folder / name);
      std::vector<QString> questions;
      hooks.askSaveTake = [&](const QString& question) {
        questions.push_back(question);
        return answer.answer;
      };
      hooks.chooseSaveFile = [&] {
        // An empty saveAs gives an empty name, which the window receives as a cancelled dialog.
        return *answer.saveAs ? QString::fromStdString((folder / answer.saveAs).string()) : QString();
      };
      errors.clear();

      command.run();
      // Each command asks exactly once, whatever the answer.
      EXPECT_EQ(questions, std::vector<QString>{QString::fromUtf8(TfrmMain::kAskSaveTake)}) << what;
      EXPECT_EQ(command.replaced(), answer.replaced) << what;
      // One error only for the name with a slash, the save into a missing folder.
      EXPECT_EQ(errors.size(), std::string(answer.saveAs).find('/') != std::string::npos ? 1u : 0u) << what;
      if (!answer.replaced) {
        EXPECT_TRUE(window->isVisible()) << what;
        // A command that did not go ahead leaves the take's samples unchanged.
        EXPECT_EQ(Samples(window->GetEngine().GetSound()), take) << what << ": the take is kept whole";
        EXPECT_TRUE(window->IsTakeUnsaved()) << what;
      }
      if (answer.replaced && *answer.saveAs) {
        EXPECT_TRUE(fs::exists(folder / "take.wav") && fs::exists(folder / "take.f0") && fs::exists(folder / "take.fr"))
            << what;
        // More than two bytes per sample: all the take's 16-bit samples plus the file's header.
        EXPECT_GT(fs::file_size(folder / "take.wav"), 2 * take.size()) << what << ": the whole take";
      }
      // The record command leaves a recording running; it is finished here so the next round
      // starts idle.
      if (window->GetEngine().IsRecording()) {
        ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
        ASSERT_TRUE(wndtest::StopRecordAndWaitForTheAnalysis(*window));
      }
    }
  }
}

TEST_F(MainWindowTest, Keys_SpaceTogglesPlayback_CtrlSpaceRecording_CtrlSSaves_CtrlOOpens) {
  Open();
  window->activateWindow();
  // Key clicks reach the window only once it is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The keys work wherever the focus is, also on the guide selector.
  Child<QComboBox>(*window, "cbxRegions")->setFocus();
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    // Sends to the focused widget, or to the window if nothing has focus.
    QTest::keyClick(focus != nullptr ? focus : window.get(), key, modifiers);
    QApplication::processEvents();
  };

  input->SetSourceSamples(Voice(0.5, 140), VirtualWaveIn::AtEnd::Stall);
  // Ctrl+Space starts the recording; the same key pressed again stops it.
  press(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(window->GetEngine().IsRecording());
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  press(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(window->GetEngine().IsRecording());
  ASSERT_TRUE(WaitUntil([&] {
    return !window->GetEngine().IsAnalysing() && !window->IsAnalysisBoxShown() && QApplication::activeModalWidget() == nullptr;
  }));
  // The analysis box had the focus; the window gets it back.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Manual output, so the playback is still running when Space is pressed again.
  output->SetManual();
  press(Qt::Key_Space, Qt::NoModifier);
  EXPECT_TRUE(window->GetPlayback().IsPlaying());
  press(Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(window->GetPlayback().IsPlaying());
  ASSERT_TRUE(WaitUntil([&] { return !window->GetPlayback().HoldsCopy(); }));

  int saveAsked = 0;
  int openAsked = 0;
  // The comma counts the question and returns an empty name, which cancels the dialog.
  hooks.chooseSaveFile = [&] { return ++saveAsked, QString(); };
  hooks.chooseOpenFile = [&] { return ++openAsked, QString(); };
  // Each key opens exactly one dialog; the counts below catch a key that opens none or two.
  press(Qt::Key_S, Qt::ControlModifier);
  press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(saveAsked, 1);
  EXPECT_EQ(openAsked, 1);
  // The standard keys, which the menus show beside the captions.
  EXPECT_EQ(Action(*window, "actSave")->shortcut(), QKeySequence(QKeySequence::Save));
  EXPECT_EQ(Action(*window, "actLoad")->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, TheWindowsSizeTheF0PanelAndTheLastFolder_AreRememberedForTheNextStart) {
  Open();
  window->resize(760, 540);
  QApplication::processEvents();
  // The splitter's second pane is the F0 panel, as the saved FZeroHeight shows.
  QSplitter* splitter = Child<QSplitter>(*window, "splMain");
  const QList<int> sizes = splitter->sizes();
  // Gives the F0 panel 150 pixels and the rest to the first pane, keeping the total.
  splitter->setSizes({sizes[0] + sizes[1] - 150, 150});
  QApplication::processEvents();
  fs::create_directories(folder / "takes");
  RecordAndAnalyse(Voice(0.3, 140));
  hooks.chooseSaveFile = [&] { return QString::fromStdString((folder / "takes" / "take1").string()); };
  Action(*window, "actSave")->trigger();
  ASSERT_TRUE(errors.empty());
  // The last folder is the folder of the saved take, not the take's name.
  EXPECT_EQ(window->GetSettings().GetLastFolder(), (folder / "takes").string());
  // Closing the window writes the settings file checked below.
  window->close();
  const std::string saved = ReadAll(settingsFile);
  for (const std::string& line : std::vector<std::string>{"WindowWidth=760", "WindowHeight=540", "FZeroHeight=150",
                                                           "LastFolder=" + (folder / "takes").string()}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }

  window.reset();
  Open();
  // A new window restores the size, the F0 panel height and the folder.
  EXPECT_EQ(window->size(), QSize(760, 540));
  EXPECT_EQ(Child<QSplitter>(*window, "splMain")->sizes().value(1), 150);
  EXPECT_EQ(window->GetSettings().GetLastFolder(), (folder / "takes").string());
}

TEST_F(MainWindowTest, EveryMenuEntry_HasAnAccessKeyOfItsOwnInItsMenu) {
  Open();
  for (QAction* menu : window->menuBar()->actions()) {
    std::vector<QChar> keys;
    // Every entry in each menu of the menu bar, separators skipped.
    for (const QAction* entry : menu->menu()->actions()) {
      if (entry->isSeparator()) continue;
      const QString text = entry->text();
      // The first '&' marks the access key; the key is the character after it.
      const qsizetype at = text.indexOf(QLatin1Char('&'));
      ASSERT_GE(at, 0) << entry->text().toStdString();
      ASSERT_LT(at + 1, text.size());
      // Upper-cased, so keys that differ only in case count as the same.
      const QChar key = text.at(at + 1).toUpper();
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << text.toStdString() << " in " << menu->text().toStdString();
      keys.push_back(key);
    }
  }
  // Save's key is shown in parentheses after the caption.
  EXPECT_TRUE(Action(*window, "actSave")->text().contains(QStringLiteral("(&S)")));
}

TEST_F(MainWindowTest, ATakeShorterThanTheChart_CannotBeScrolledIntoEmptyColumns) {
  Open();
  RecordAndAnalyse(Voice(1.5, 140));
  // A maximum of zero: the whole take fits in the chart and the bar cannot move.
  EXPECT_EQ(Child<QScrollBar>(*window, "sclFZero")->maximum(), 0);
}

TEST_F(MainWindowTest, EnabledCommands_FollowTheState) {
  Open();
  using V = std::vector<bool>;
  //                rec    stop   play   stopP  opt    save   open   about  exit
  EXPECT_EQ(Enabled(), (V{true, false, false, false, true, true, true, true, true})) << "idle, no sound";

  input->SetSourceSamples(Voice(0.5, 140), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  // While recording, only stop, about and exit stay enabled.
  EXPECT_EQ(Enabled(), (V{false, true, false, false, false, false, false, true, true})) << "recording";
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));

  // While the analysis runs, the modal box keeps every command away.
  ProgressWatch watch;
  Action(*window, "actStopRecord")->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return watch.Gone() && !window->GetEngine().IsAnalysing() && QApplication::activeModalWidget() == nullptr;
  }));
  // With a sound, play is enabled as well.
  EXPECT_EQ(Enabled(), (V{true, false, true, false, true, true, true, true, true})) << "idle, with sound";

  output->SetManual();
  Action(*window, "actStartPlay")->trigger();
  // While playing, options, save and open stay enabled; record and play are not.
  EXPECT_EQ(Enabled(), (V{false, false, false, true, true, true, true, true, true})) << "playing";

  Action(*window, "actStopPlay")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !Child<QTimer>(*window, "tmrPlaying")->isActive() && !window->GetPlayback().IsPlaying(); }));
  EXPECT_EQ(Enabled(), (V{true, false, true, false, true, true, true, true, true})) << "after playback";
}

TEST_F(MainWindowTest, TheF0ScrollTrack_MovesByTheLargeChange_WhileTheThumbShowsAPage) {
  Open();
  // An 8 s take, long enough to scroll by several large changes.
  RecordAndAnalyse(Voice(8.0, 140));
  QScrollBar* bar = Child<QScrollBar>(*window, "sclFZero");
  // The page step sizes the thumb and is larger than the step the track makes.
  ASSERT_GT(bar->pageStep(), TfrmMain::kFZeroLargeChange) << "the thumb is one chart width of columns";
  ASSERT_GT(bar->maximum(), 3 * TfrmMain::kFZeroLargeChange);
  bar->setValue(0);
  // A click on the track moves by kFZeroLargeChange, not by the page step.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), TfrmMain::kFZeroLargeChange);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // Adding and taking one step returns to the same value.
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(bar->value(), TfrmMain::kFZeroLargeChange);
  // Ten columns from the end, a full step is cut short at the maximum.
  bar->setValue(bar->maximum() - 10);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), bar->maximum()) << "the end stops it";
}

TEST_F(MainWindowTest, TheToolbarGapBetweenRecordingAndPlayback_IsEightPixels) {
  Open();
  const QWidget* stop = Child<QToolBar>(*window, "tbTools")->widgetForAction(Action(*window, "actStopRecord"));
  const QWidget* play = Child<QToolBar>(*window, "tbTools")->widgetForAction(Action(*window, "actStartPlay"));
  ASSERT_NE(stop, nullptr);
  ASSERT_NE(play, nullptr);
  const int spacing = Child<QToolBar>(*window, "tbTools")->layout()->spacing();
  // The gap counts the toolbar spacing on each side of the eight pixels: a spacing of 4 gives 16.
  EXPECT_EQ(play->x() - (stop->x() + stop->width()), 8 + 2 * spacing);
}

TEST_F(MainWindowTest, GuideSets_TheStoredOneIsSelected_APickIsSaved) {
  // Selects the second set by its stored caption; Order is included to check that unrelated
  // settings survive a save.
  WriteSettings("[Formant]\nOrder=20\n[Regions]\nCurrentRegions=二番目のガイド\n");
  Open();
  ASSERT_EQ(Child<QComboBox>(*window, "cbxRegions")->count(), 2);
  EXPECT_EQ(Child<QComboBox>(*window, "cbxRegions")->currentIndex(), 1);
  EXPECT_EQ(window->GetSelectedRegions(), 1);

  Child<QComboBox>(*window, "cbxRegions")->setCurrentIndex(0);
  // setCurrentIndex alone does not emit activated, so the signal is emitted as a user's pick
  // would.
  emit Child<QComboBox>(*window, "cbxRegions")->activated(0);
  EXPECT_EQ(window->GetSelectedRegions(), 0);
  const std::string saved = ReadAll(settingsFile);
  EXPECT_NE(saved.find("CurrentRegions=最初のガイド"), std::string::npos) << saved;
  // The whole file is written, with what was loaded.
  EXPECT_NE(saved.find("Order=20"), std::string::npos);
  EXPECT_NE(saved.find("[View]"), std::string::npos);
  // The status label text is checked too, with no recording limit in the written settings.
  EXPECT_EQ(Child<QLabel>(*window, "sbrStatus")->text(), QStringLiteral("最大録音時間: 15 分"));
}

TEST_F(MainWindowTest, GuideSets_WithoutAMatchTheFirstIsShown_AndAFailedSaveShowsInTheStatusBar) {
  // The settings folder does not exist, so any save fails.
  settingsFile = folder / "missing-folder" / "Settings.ini";
  Open();
  // A first start shows a guide rather than an empty chart, and stores nothing until the user picks.
  EXPECT_EQ(Child<QComboBox>(*window, "cbxRegions")->currentIndex(), 0);
  EXPECT_EQ(window->GetSelectedRegions(), 0);
  // Shown but not stored: the setting stays empty until a pick.
  EXPECT_EQ(window->GetSettings().GetCurrentRegions(), "");
  Child<QComboBox>(*window, "cbxRegions")->setCurrentIndex(1);
  emit Child<QComboBox>(*window, "cbxRegions")->activated(1);
  // The failed save goes to the status bar, not to an error box.
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("設定を保存できませんでした。"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, FittingTheRangesToTheGuide_ShowsTheSelectedSetWhole_AndSavesTheSettings) {
  // A stored F1 range, to check that the fit overwrites it.
  WriteSettings("[Formant]\nF1DisplayMinFrequency=200\nF1DisplayMaxFrequency=700\n");
  Open();
  // The first set: F1 640-760 and F2 1050-1350, a step of room each side, rounded outward (550-850,
  // 900-1500), then on until two labels (every 500 Hz) are a step inside: 450-1050 and 900-1600.
  Action(*window, "actFitRanges")->trigger();
  EXPECT_EQ(window->GetSettings().GetF1DisplayMin(), 450);
  EXPECT_EQ(window->GetSettings().GetF1DisplayMax(), 1050);
  EXPECT_EQ(window->GetSettings().GetF2DisplayMin(), 900);
  EXPECT_EQ(window->GetSettings().GetF2DisplayMax(), 1600);
  // The fitted ranges are in the file at once.
  const std::string saved = ReadAll(settingsFile);
  for (const char* line : {"F1DisplayMinFrequency=450\n", "F1DisplayMaxFrequency=1050\n", "F2DisplayMinFrequency=900\n",
                           "F2DisplayMaxFrequency=1600\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, GuideSets_WithNoSetsNoneIsSelected) {
  // An empty regions folder: no guide sets at all.
  fs::remove_all(folder / "regions");
  fs::create_directories(folder / "regions");
  Open();
  EXPECT_EQ(Child<QComboBox>(*window, "cbxRegions")->count(), 0);
  // With no sets, the selection is −1.
  EXPECT_EQ(window->GetSelectedRegions(), -1);
}

TEST_F(MainWindowTest, GuideSets_AShiftJisCaptionIsShownDecoded_AndItsBytesAreWhatIsStored) {
  // "日本語 女性" in Shift_JIS, as a set written on a Japanese Windows desktop would hold it.
  const std::string shiftJis = "\x93\xfa\x96\x7b\x8c\xea \x8f\x97\x90\xab";
  // A third set, its caption written as raw bytes.
  WriteRegions("03-sjis.ini", shiftJis, 850, 1400);
  Open();
  ASSERT_EQ(Child<QComboBox>(*window, "cbxRegions")->count(), 3);
  EXPECT_EQ(Child<QComboBox>(*window, "cbxRegions")->itemText(2), QStringLiteral("日本語 女性"));
  Child<QComboBox>(*window, "cbxRegions")->setCurrentIndex(2);
  emit Child<QComboBox>(*window, "cbxRegions")->activated(2);
  // The setting keeps the caption's raw bytes, not the decoded text.
  EXPECT_EQ(window->GetSettings().GetCurrentRegions(), shiftJis);
  EXPECT_NE(ReadAll(settingsFile).find("CurrentRegions=" + shiftJis), std::string::npos);

  // The next start finds the same set again.
  window.reset();
  Open();
  EXPECT_EQ(Child<QComboBox>(*window, "cbxRegions")->currentIndex(), 2);
  EXPECT_EQ(window->GetSelectedRegions(), 2);
}

}  // namespace
}  // namespace vowelscope
