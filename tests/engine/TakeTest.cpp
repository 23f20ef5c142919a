// The take on its own: what it announces to its listeners and when, the live pitch of a recording, the
// F0 track the chart is to show, and its name and saved state; and the take of an Engine, busy while it
// is recorded into or analysed, so that a save or an open of it then is refused.

#include "engine/Take.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Enginetestsupport.h"
#include "base/Error.h"
#include "engine/Sessionfiles.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

struct Heard : TakeListener {
  std::vector<TakeChange> changes;
  void TakeChanged(Take&, TakeChange change) override { changes.push_back(change); }
};

BlockResult Block(float pitch) {
  BlockResult block;
  block.formant = FormantValue{60.0, 700.0, 1200.0};
  if (pitch > 0.0f) block.pitch = FZeroValue{pitch, 0.9f, 60.0f};
  return block;
}

TEST(Take, ARecordingsBlocksMakeItsLivePitch_ShownUntilTheAnalysisReports_ThenTheResult) {
  Take take(Engine::GetSoundFormat());
  Heard heard;
  take.AddListener(&heard);
  take.AddListener(&heard);  // once only
  take.AddLiveBlock(Block(100.0f));
  EXPECT_TRUE(heard.changes.empty()) << "no block belongs to a take that is not recording";

  take.BeginRecording();
  take.AddLiveBlock(Block(110.0f));
  take.AddLiveBlock(Block(0.0f));
  ASSERT_EQ(take.GetLivePitch().values.size(), 2u);
  EXPECT_EQ(take.GetLivePitch().values[0].frequency, 110.0f);
  EXPECT_EQ(take.GetLivePitch().values[1].frequency, 0.0f);
  EXPECT_DOUBLE_EQ(take.GetLivePitch().frameShift, kRecordingBlockSeconds);
  const std::shared_ptr<const FZeroResult> live = take.GetShownFZero();
  EXPECT_EQ(live.get(), &take.GetLivePitch());

  take.EndRecording();
  EXPECT_FALSE(take.IsUnsaved()) << "a recording of nothing leaves nothing to save";
  take.AddLiveBlock(Block(120.0f));  // still queued when the recording ended
  EXPECT_EQ(take.GetLivePitch().values.size(), 2u);
  take.BeginAnalysis(AnalysisOf::Recording);
  EXPECT_TRUE(take.IsAnalysisPending());
  EXPECT_EQ(take.GetShownFZero(), live) << "the live dots stay until the analysis reports";
  auto result = std::make_shared<FZeroResult>(0.01, 3);
  take.SetFZeroResult(result);
  take.EndAnalysis(true);
  EXPECT_FALSE(take.IsAnalysisPending());
  EXPECT_FALSE(take.LastAnalysisFailed());
  EXPECT_EQ(take.GetShownFZero(), result);

  // The next recording starts a new live track; a paint still holding the last one keeps it whole.
  take.BeginRecording();
  EXPECT_TRUE(take.GetLivePitch().values.empty());
  EXPECT_EQ(live->values.size(), 2u);
  take.BeginAnalysis(AnalysisOf::Sound);
  EXPECT_EQ(take.GetAnalysisOf(), AnalysisOf::Sound);
  take.EndAnalysis(false);
  EXPECT_TRUE(take.LastAnalysisFailed());

  EXPECT_EQ(heard.changes,
            (std::vector<TakeChange>{TakeChange::Recording, TakeChange::LiveBlock, TakeChange::LiveBlock,
                                     TakeChange::Recorded, TakeChange::Analysing, TakeChange::Analysed,
                                     TakeChange::Recording, TakeChange::Analysing, TakeChange::Analysed}));
  take.RemoveListener(&heard);
  take.BeginRecording();
  EXPECT_EQ(heard.changes.size(), 9u) << "a removed listener hears nothing";
}

// A worker that cannot start reports at once; a success reported after it (already queued) must not make
// the window, which reads the verdict when its box closes, believe the analysis ran.
TEST(Take, AFailureReportedSinceTheAnalysisBegan_StaysItsVerdict_UntilTheNextAnalysis) {
  Take take(Engine::GetSoundFormat());
  take.BeginAnalysis(AnalysisOf::Sound);
  take.EndAnalysis(false);
  take.EndAnalysis(true);
  EXPECT_TRUE(take.LastAnalysisFailed());
  EXPECT_FALSE(take.IsAnalysisPending());
  take.BeginAnalysis(AnalysisOf::Sound);
  EXPECT_FALSE(take.LastAnalysisFailed());
  take.EndAnalysis(true);
  EXPECT_FALSE(take.LastAnalysisFailed());
}

TEST(Take, ItsNameFolderAndSavedState_AnnouncedWhenTheyChange_AndANewRecordingHasNone) {
  Take take(Engine::GetSoundFormat());
  Heard heard;
  take.AddListener(&heard);
  take.SetFile("/home/u/takes/a.wav", true);
  EXPECT_EQ(take.GetName(), "a.wav");
  EXPECT_EQ(take.GetFolder(), "/home/u/takes");
  EXPECT_TRUE(take.IsUnsaved());
  take.SetUnsaved(true);  // no change, nothing said
  take.SetUnsaved(false);
  EXPECT_EQ(heard.changes, (std::vector<TakeChange>{TakeChange::Named, TakeChange::Named}));

  take.BeginRecording();
  EXPECT_EQ(take.GetName(), "");
  EXPECT_EQ(take.GetFolder(), "");
  EXPECT_FALSE(take.IsUnsaved());
  take.ClearFile(true);
  EXPECT_TRUE(take.IsUnsaved());
}

TEST(Take, AnEnginesTakeIsBusyWhileRecordedIntoOrAnalysed_AndASaveOrOpenOfItIsRefusedThen) {
  const std::filesystem::path dir = testsupport::TestFolder("take");
  Settings settings((dir / "Settings.ini").string());
  std::shared_ptr<VirtualWaveIn> input;
  const auto engine = enginetest::MakeEngine(settings, &input);
  enginetest::Listener listener(*engine);
  Take& take = engine->GetTake();
  input->SetSourceSamples(enginetest::Tone(11025, 220.0, 8000.0), VirtualWaveIn::AtEnd::Stall);
  EXPECT_FALSE(take.IsBusy());
  ASSERT_TRUE(engine->StartRecord());
  EXPECT_TRUE(take.IsBusy());
  EXPECT_TRUE(take.IsRecording());
  const std::string path = (dir / "busy.wav").string();
  for (const auto& refused : {std::function<void()>([&] { SaveSession(take, path); }),
                              std::function<void()>([&] { LoadSession(take, path, settings); })}) {
    try {
      refused();
      ADD_FAILURE() << "a busy take was saved or opened";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "内部エラーが発生しました。");
    }
  }
  ASSERT_TRUE(listener.WaitFormants(10));
  // The end is announced with the take whole: its listeners redraw the waveform and the formant chart
  // from it, and the title marks it unsaved.
  struct AtTheEnd : TakeListener {
    size_t soundBlocks = 0, trackBlocks = 0;
    bool unsaved = false, recording = true;
    void TakeChanged(Take& told, TakeChange change) override {
      if (change != TakeChange::Recorded) return;
      soundBlocks = (told.GetSound().GetLength() + kRecordingBlockFrames - 1) / kRecordingBlockFrames;
      trackBlocks = told.GetFormantTrack().size();
      unsaved = told.IsUnsaved();
      recording = told.IsRecording();
    }
  } atTheEnd;
  take.AddListener(&atTheEnd);
  take.BeginAnalysis(AnalysisOf::Recording);
  engine->StopRecord(false);
  take.RemoveListener(&atTheEnd);
  EXPECT_FALSE(take.IsRecording());
  EXPECT_GE(atTheEnd.soundBlocks, 10u);
  EXPECT_EQ(atTheEnd.trackBlocks, atTheEnd.soundBlocks);
  EXPECT_TRUE(atTheEnd.unsaved);
  EXPECT_FALSE(atTheEnd.recording);
  ASSERT_TRUE(listener.WaitAnalyses(1));
  EXPECT_FALSE(take.IsBusy());
  SaveSession(take, path);
  EXPECT_TRUE(std::filesystem::exists(dir / "busy.f0"));
}

}  // namespace
}  // namespace vowelscope
