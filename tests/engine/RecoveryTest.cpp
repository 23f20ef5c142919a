// A take survives a crash: while recording, the Engine streams the samples to its recovery file, so a
// process killed mid-take leaves every sample but the last moments, which the next start takes back as
// an unsaved take with its analysis run again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Enginetestsupport.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Recoverywriter.h"
#include "support/Childprocess.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using enginetest::Listener;
using enginetest::MakeEngine;
using enginetest::SoundSamples;

// Samples that differ from their neighbours, so a gap or a shift shows.
std::vector<int16_t> Pattern(size_t n) {
  std::vector<int16_t> samples(n);
  for (size_t i = 0; i < n; ++i) samples[i] = static_cast<int16_t>((i * 7919) % 20011 - 10005);
  return samples;
}

TEST(Recovery, ARecordingIsStreamedToItsFile_WhichHoldsTheTakeAfterTheStop_UntilDiscarded) {
  const fs::path dir = testsupport::TestFolder("recovery");
  Settings settings((dir / "Settings.ini").string());
  std::shared_ptr<VirtualWaveIn> input;
  auto engine = MakeEngine(settings, &input);
  Listener listener(*engine);
  const std::string file = (dir / "Recovery.wav").string();
  engine->SetRecoveryFile(file);
  EXPECT_FALSE(engine->HasRecoverableTake());

  const std::vector<int16_t> take = Pattern(30000);
  input->SetSourceSamples(take, VirtualWaveIn::AtEnd::Silence);
  engine->SetRecordLimitOverride(30000);
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener.WaitCaptureEnd());
  engine->StopRecord(false);
  ASSERT_TRUE(listener.WaitAnalyses(1));
  EXPECT_TRUE(engine->HasRecoverableTake());
  SoundMemoryStream streamed(Engine::GetSoundFormat());
  ASSERT_TRUE(RecoveryWriter::Read(file, streamed));
  const auto* data = reinterpret_cast<const int16_t*>(streamed.GetData());
  EXPECT_EQ(std::vector<int16_t>(data, data + streamed.GetLength()), take);

  engine->DiscardRecovery();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(engine->RecoverTake());
  EXPECT_EQ(SoundSamples(*engine), take);
}

// Records until the parent kills it; tells the parent through `ready` once `samples` are in.
[[noreturn]] void RecordUntilKilled(const fs::path& dir, const std::vector<int16_t>& source, size_t samples, int ready) {
  Settings settings((dir / "Settings.ini").string());
  std::shared_ptr<VirtualWaveIn> input;
  auto engine = MakeEngine(settings, &input);
  input->SetSpeed(8.0);
  input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Silence);
  engine->SetRecoveryFile((dir / "Recovery.wav").string());
  std::atomic<bool> told{false};
  auto onAudio = [&](AudioCallbackParams& params) {
    if (params.type == kAudioBuffer && static_cast<size_t>(params.samples) >= samples && !told.exchange(true)) {
      testsupport::ChildProcess::TellReady(ready);
    }
  };
  struct Relay {
    std::function<void(AudioCallbackParams&)> f;
    void On(AudioCallbackParams& p) { f(p); }
  } relay{onAudio};
  engine->AddAudioCallback(CallbackMethod<Relay, AudioCallbackParams>(&relay, &Relay::On));
  if (!engine->StartRecord()) _exit(3);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(Recovery, AProcessKilledMidRecording_LeavesEverySampleButTheLastMoments_WhichTheNextStartTakesBack) {
  const fs::path dir = testsupport::TestFolder("recovery");
  const size_t rate = Engine::kSampleRate;
  const std::vector<int16_t> source = Pattern(60 * rate);
  const size_t before = 5 * rate;  // recorded when the kill comes
  testsupport::ChildProcess child([&](int ready) { RecordUntilKilled(dir, source, before, ready); });
  ASSERT_TRUE(child.WaitReady()) << "the child did not record";
  child.Kill();

  Settings settings((dir / "Settings.ini").string());
  auto engine = MakeEngine(settings);
  Listener listener(*engine);
  engine->SetRecoveryFile((dir / "Recovery.wav").string());
  ASSERT_TRUE(engine->HasRecoverableTake());
  ASSERT_TRUE(engine->RecoverTake());
  ASSERT_TRUE(listener.WaitAnalyses(1));
  const std::vector<int16_t> recovered = SoundSamples(*engine);
  // Every sample up to the last few seconds, in order, nothing else.
  EXPECT_GE(recovered.size(), before - 3 * rate);
  ASSERT_LE(recovered.size(), source.size());
  EXPECT_TRUE(std::equal(recovered.begin(), recovered.end(), source.begin()));
  EXPECT_FALSE(engine->GetFormantTrack()->empty());
  ASSERT_NE(engine->GetFZeroResult(), nullptr);
  EXPECT_FALSE(engine->GetFZeroResult()->values.empty());
}

}  // namespace
}  // namespace vowelscope
