// The Engine on a virtual input: recordings that end by the length limit, by a device failure or by the
// user, the formant track and F0 result they leave, and the order of its threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "Enginetestsupport.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "platform/Virtualwavein.h"
#include "platform/Virtualwaveinlist.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using enginetest::CeilDiv;
using enginetest::Listener;
using enginetest::MakeEngine;
using enginetest::SoundSamples;
using enginetest::Tone;

// Each test gets a fresh Settings file in its own test folder, an Engine on a virtual input, and a
// Listener on that Engine. The members are destroyed in reverse order, so the listener goes first,
// then the engine, then the input and the settings.
class EngineTest : public ::testing::Test {
 protected:
  // The order matters: MakeEngine fills `input` through the pointer it is given, and the Listener
  // needs the finished Engine.
  void SetUp() override {
    const fs::path dir = testsupport::TestFolder("engine");
    settings = std::make_unique<Settings>((dir / "Settings.ini").string());
    engine = MakeEngine(*settings, &input);
    listener = std::make_unique<Listener>(*engine);
  }

  // Records the whole source (then the limit given) and runs the analysis; returns false on a hang.
  bool RecordAndAnalyse(const std::vector<int16_t>& source, uint32_t limit) {
    // Clearing first makes the waits below count only this recording's capture end and analysis,
    // so WaitAnalyses(1) means this one.
    listener->Clear();
    input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Silence);
    // The override, not the source's length, ends the capture here. Once the source runs out the
    // input goes on with silence until the limit is reached.
    engine->SetRecordLimitOverride(limit);
    // A refused start and a capture end that never comes both report failure before StopRecord, so
    // a hang shows as false instead of blocking the test.
    if (!engine->StartRecord() || !listener->WaitCaptureEnd()) return false;
    engine->StopRecord(false);
    return listener->WaitAnalyses(1);
  }

  std::unique_ptr<Settings> settings;
  std::shared_ptr<VirtualWaveIn> input;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Listener> listener;
};

TEST_F(EngineTest, RecordingThatReachesMaxRecordMinute_StopsByItselfWithExactlyTheLimit) {
  settings->SetMaxRecordMinute(1);
  // 661500 / 275 = 2405 remainder 125, so CeilDiv gives 2406 formant values, the last of them from
  // the short block.
  const uint32_t limit = 11025 * 60;  // 661500 samples: 2405 whole blocks and one of 125
  const std::vector<int16_t> source = Tone(limit + 3000, 200.0, 8000.0);
  // The source is 3000 samples longer than the limit and then stalls, so only the limit can end
  // this capture.
  input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Stall);

  ASSERT_TRUE(engine->StartRecord());
  EXPECT_EQ(engine->GetMaxRecordSamples(), limit);
  ASSERT_TRUE(listener->WaitCaptureEnd());
  // The capture ended by itself; the Engine still counts as recording until StopRecord.
  EXPECT_TRUE(engine->IsRecording());
  // The first and last types and the absence of 4 are checked. 4 is the value the input-failure
  // test sees last.
  const std::vector<int> types = listener->AudioTypes();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), 1);
  EXPECT_EQ(types.back(), 2);
  EXPECT_EQ(std::count(types.begin(), types.end(), 4), 0);
  EXPECT_EQ(listener->Formants().size(), CeilDiv(limit, kRecordingBlockFrames));

  engine->StopRecord(false);
  EXPECT_FALSE(engine->IsRecording());
  ASSERT_TRUE(listener->WaitAnalyses(1));
  EXPECT_EQ(listener->AnalysisResults(), std::vector<bool>{true});

  const std::vector<int16_t> sound = SoundSamples(*engine);
  ASSERT_EQ(sound.size(), limit);
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), source.begin()));
  ASSERT_EQ(engine->GetFormantTrack()->size(), CeilDiv(limit, kRecordingBlockFrames));
  const auto heard = listener->Formants();
  // A stride of 401 checks about six blocks spread over the track against what the listeners heard
  // while recording.
  for (size_t i = 0; i < heard.size(); i += 401) {
    EXPECT_EQ((*engine->GetFormantTrack())[i].power, heard[i].power) << "block " << i;
  }

  const auto f0 = engine->GetFZeroResult();
  ASSERT_NE(f0, nullptr);
  EXPECT_DOUBLE_EQ(f0->frameShift, 0.010);
  // A 10 ms shift at 11025 Hz is counted here as 110 samples: CeilDiv(661500, 110) = 6014 frames.
  ASSERT_EQ(f0->values.size(), CeilDiv(limit, 110));
  // A steady 200 Hz tone: the analysed frames find its period of 55.125 samples.
  EXPECT_NEAR(f0->values[f0->values.size() / 2].frequency, 200.0, 0.1);
  EXPECT_GE(f0->values[f0->values.size() / 2].score, 0.7f);
  // Progress is counted in F0 frames of the whole recording.
  const auto progress = listener->Progress();
  ASSERT_FALSE(progress.empty());
  // Every report shares one range, 0 to the frame count, and never passes its end.
  for (const auto& p : progress) {
    ASSERT_EQ(p.minimum, 0);
    ASSERT_EQ(p.maximum, static_cast<int32_t>(f0->values.size()));
    ASSERT_LE(p.position, p.maximum);
  }
}

TEST_F(EngineTest, WhileRecording_TheRecordedPartMayBeReadAsItGrows_AndItsMemoryNeverMoves) {
  // Longer than the half minute the capture used to reserve before it reallocated.
  settings->SetMaxRecordMinute(1);
  const uint32_t limit = 11025 * 60;
  std::vector<int16_t> source = Tone(limit + 3000, 150.0, 8000.0);
  // Every seventh sample is overwritten with a value that depends on its position. A block copied
  // from the wrong place therefore fails the equality checks below.
  for (size_t i = 0; i < source.size(); i += 7) source[i] = static_cast<int16_t>(i % 30011);  // no two blocks alike
  input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Stall);

  EXPECT_EQ(engine->GetLiveTake().samples, nullptr);  // nothing before a recording
  ASSERT_TRUE(engine->StartRecord());
  const int16_t* memory = nullptr;
  const std::vector<FormantValue>* formants = nullptr;
  uint32_t seen = 0;
  // This thread reads the published part while the capture writes after it, as the window does; the
  // read after the capture's end sees all of it.
  for (bool ended = false; !ended;) {
    // The zero wait only asks whether the capture has ended. Because it is read before
    // GetLiveTake, the pass after the end reads everything, and `seen` must reach the limit.
    ended = listener->WaitCaptureEnd(std::chrono::seconds(0));
    const Engine::LiveTake live = engine->GetLiveTake();
    ASSERT_NE(live.samples, nullptr);
    if (memory == nullptr) {
      memory = live.samples;
      formants = live.formants;
    }
    // The same addresses on every read show that the buffers were never reallocated while the
    // capture wrote into them.
    ASSERT_EQ(live.samples, memory);
    ASSERT_EQ(live.formants, formants);
    ASSERT_GE(live.frames, seen);
    // Only whole blocks count: 600 frames give 2 blocks. At the end 661500 frames give 2405, one
    // fewer than the final track.
    ASSERT_EQ(live.blocks, live.frames / kRecordingBlockFrames);
    if (live.frames > seen) {
      // Only the part published since the last read is compared, from `seen` to `live.frames`.
      ASSERT_TRUE(std::equal(live.samples + seen, live.samples + live.frames, source.begin() + seen)) << seen;
      if (live.blocks > 0) {
        EXPECT_TRUE(std::isfinite((*live.formants)[live.blocks - 1].power));
      }
      seen = live.frames;
    }
  }
  EXPECT_EQ(seen, limit);
  engine->StopRecord(false);
  // Once stopped, there is no live take any more.
  EXPECT_EQ(engine->GetLiveTake().samples, nullptr);
  ASSERT_TRUE(listener->WaitAnalyses(1));
  // The take is the memory that was recorded into.
  EXPECT_EQ(reinterpret_cast<const int16_t*>(engine->GetSound()->GetData()), memory);
}

// The source is laid out as one silent block, one block at amplitude 30, then loud tone. That
// makes 3 × 275 + 175 = 1000 samples, so each block takes a different branch of the formant
// analysis.
TEST_F(EngineTest, LastBlockIsCutToTheLimit_AndAShortBlockIsAnalysedOnItsOwn) {
  // 1000 samples: three blocks of 275 and one of 175; the quiet part yields no formants.
  std::vector<int16_t> source = Tone(1000, 200.0, 8000.0);
  const std::vector<int16_t> quiet = Tone(kRecordingBlockFrames, 200.0, 30.0);
  std::fill(source.begin(), source.begin() + kRecordingBlockFrames, int16_t{0});
  std::copy(quiet.begin(), quiet.end(), source.begin() + kRecordingBlockFrames);
  ASSERT_TRUE(RecordAndAnalyse(source, 1000));

  EXPECT_EQ(SoundSamples(*engine), source);
  const std::vector<FormantValue>& track = *engine->GetFormantTrack();
  ASSERT_EQ(track.size(), 4u);
  EXPECT_EQ(track[0].power, 0.0);  // silence
  EXPECT_EQ(track[0].f1, 0.0);
  EXPECT_EQ(track[0].f2, 0.0);
  EXPECT_GT(track[1].power, 0.0);  // heard, but below the formant power threshold
  EXPECT_LT(track[1].power, 35.0);
  EXPECT_EQ(track[1].f1, 0.0);
  EXPECT_GT(track[2].power, 35.0);
  EXPECT_GT(track[2].f1, 0.0);
  EXPECT_GT(track[3].power, 35.0);  // the 175-sample block
  EXPECT_GT(track[3].f1, 0.0);
  // The F0 pass covers the short block too: CeilDiv(1000, 110) = 10 frames.
  EXPECT_EQ(engine->GetFZeroResult()->values.size(), CeilDiv(1000, 110));
}

TEST_F(EngineTest, FormantBandWidthAndThreshold_DecideWhichBlocksGetFormants) {
  const std::vector<int16_t> tone = Tone(2750, 200.0, 8000.0);
  struct Case {
    const char* what;
    void (*change)(Settings&);
    bool formants;
  };
  // Every case keeps the power of every block above 40, so only the bandwidth and the threshold
  // can take the formants away.
  const Case cases[] = {
      {"defaults", [](Settings&) {}, true},
      {"no bandwidth is narrow enough", [](Settings& s) { s.SetFormantBandWidth(1); }, false},
      {"threshold above any block", [](Settings& s) { s.SetFormantThreshold(95.0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both settings go back to their base values before each case, so no change carries over into
    // the next one. 2750 samples are always 10 blocks.
    settings->SetFormantBandWidth(500);
    settings->SetFormantThreshold(35.0);
    c.change(*settings);
    ASSERT_TRUE(RecordAndAnalyse(tone, 2750));
    ASSERT_EQ(engine->GetFormantTrack()->size(), 10u);
    for (const FormantValue& v : *engine->GetFormantTrack()) {
      EXPECT_GT(v.power, 40.0);
      EXPECT_EQ(v.f1 > 0.0, c.formants) << v.f1;
    }
  }
}

TEST_F(EngineTest, InputFailureMidRecording_EndsTheCapture_KeepsWhatWasRecorded_AndStillAnalyses) {
  const std::vector<int16_t> source = Tone(50000, 200.0, 8000.0);
  input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Silence);
  // Five buffers are queued at the start; the twelfth re-queue fails.
  input->InjectFailure(WaveOperation::Queue, 5 + 11);

  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener->WaitCaptureEnd());
  EXPECT_EQ(listener->AudioTypes().back(), 4);
  EXPECT_TRUE(engine->IsRecording());
  engine->StopRecord(false);
  ASSERT_TRUE(listener->WaitAnalyses(1));

  const std::vector<int16_t> sound = SoundSamples(*engine);
  // Twelve blocks reach the take: 3300 samples, 12 formant values and CeilDiv(3300, 110) = 30 F0
  // frames.
  EXPECT_EQ(sound.size(), 12u * kRecordingBlockFrames);
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), source.begin()));
  EXPECT_EQ(engine->GetFormantTrack()->size(), 12u);
  ASSERT_NE(engine->GetFZeroResult(), nullptr);
  EXPECT_EQ(engine->GetFZeroResult()->values.size(), CeilDiv(sound.size(), 110));
  EXPECT_EQ(listener->AnalysisResults(), std::vector<bool>{true});
}

// A stop with nothing recording changes nothing, whichever flag it gets.
TEST_F(EngineTest, StopWithoutRecording_AndASecondStop_DoNothing) {
  EXPECT_EQ(engine->GetFZeroResult(), nullptr);
  engine->StopRecord(false);
  engine->StopRecord(true);
  EXPECT_FALSE(engine->IsRecording());

  ASSERT_TRUE(RecordAndAnalyse(Tone(2750, 200.0, 8000.0), 2750));
  const auto result = engine->GetFZeroResult();
  const auto track = *engine->GetFormantTrack();
  // A second stop after an analysed recording starts no new pass. After 200 ms there is still one
  // result, and the F0 result compares equal to the one taken before.
  engine->StopRecord(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(listener->AnalysisResults().size(), 1u);
  EXPECT_EQ(engine->GetFZeroResult(), result);
  EXPECT_EQ(engine->GetFormantTrack()->size(), track.size());
}

// A refused start leaves the Engine idle and tells no listener anything.
TEST_F(EngineTest, InputThatCannotOpen_RefusesTheStart_KeepsTheLastRecording_AndNoListenerHearsAnything) {
  input->InjectFailure(WaveOperation::Open);
  EXPECT_FALSE(engine->StartRecord());
  EXPECT_FALSE(engine->IsRecording());
  engine->StopRecord(false);
  EXPECT_TRUE(listener->AudioTypes().empty());
  EXPECT_TRUE(listener->AnalysisResults().empty());
  // The next start works.
  EXPECT_TRUE(RecordAndAnalyse(Tone(550, 200.0, 8000.0), 550));

  // A start refused later leaves that recording whole beside its analyses, so a save stores a session
  // whose parts belong together.
  const std::vector<int16_t> sound = SoundSamples(*engine);
  const auto result = engine->GetFZeroResult();
  const size_t blocks = engine->GetFormantTrack()->size();
  // A second refused start keeps the previous sound, F0 result and formant track unchanged.
  input->InjectFailure(WaveOperation::Open);
  EXPECT_FALSE(engine->StartRecord());
  EXPECT_EQ(SoundSamples(*engine), sound);
  EXPECT_EQ(engine->GetFZeroResult(), result);
  EXPECT_EQ(engine->GetFormantTrack()->size(), blocks);
}

TEST_F(EngineTest, DuringARecording_ThePreviousTrackAndResultStayUntilTheStop) {
  ASSERT_TRUE(RecordAndAnalyse(Tone(2750, 200.0, 8000.0), 2750));
  const auto firstResult = engine->GetFZeroResult();
  ASSERT_NE(firstResult, nullptr);

  input->SetSourceSamples(Tone(5500, 300.0, 8000.0), VirtualWaveIn::AtEnd::Silence);
  engine->SetRecordLimitOverride(5500);
  listener->Clear();
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener->WaitCaptureEnd());
  // At the capture's end, 10 entries (2750 / 275) are still the previous track and the F0 result
  // is unchanged. Only the stop replaces them, with 5500 / 275 = 20 blocks and 5500 / 110 = 50
  // frames.
  EXPECT_EQ(engine->GetFormantTrack()->size(), 10u);
  EXPECT_EQ(engine->GetFZeroResult(), firstResult);

  engine->StopRecord(false);
  ASSERT_TRUE(listener->WaitAnalyses(1));
  EXPECT_EQ(engine->GetFormantTrack()->size(), 20u);
  EXPECT_NE(engine->GetFZeroResult(), firstResult);
  EXPECT_EQ(engine->GetFZeroResult()->values.size(), 50u);
}

TEST_F(EngineTest, DestroyingWhileRecording_EndsTheCaptureWithoutAnalysis) {
  // The source stalls after 20 blocks, so only the reset can end this capture. The wait for five
  // formants makes sure it is well under way.
  input->SetSourceSamples(Tone(20 * kRecordingBlockFrames, 200.0, 8000.0), VirtualWaveIn::AtEnd::Stall);
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener->WaitFormants(5));
  engine.reset();
  EXPECT_EQ(listener->AudioTypes().back(), 2);
  EXPECT_TRUE(listener->AnalysisResults().empty());
}

TEST_F(EngineTest, DestroyingDuringTheF0Pass_WaitsForIt) {
  input->SetSourceSamples(Tone(11025 * 20, 200.0, 8000.0), VirtualWaveIn::AtEnd::Silence);
  engine->SetRecordLimitOverride(11025 * 20);
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener->WaitCaptureEnd());
  engine->StopRecord(false);
  // The Engine is destroyed right after the stop, while the F0 pass over 220500 samples is still
  // running.
  EXPECT_TRUE(engine->IsAnalysing());
  engine.reset();
  // The job ran to its end before the Engine let go of what it uses.
  EXPECT_EQ(listener->AnalysisResults(), std::vector<bool>{true});
}

TEST_F(EngineTest, HundredRecordStopAnalyseCycles_WhileAReaderPollsTheF0Result) {
  const std::vector<int16_t> source = Tone(11025 * 4, 200.0, 8000.0);
  std::atomic<bool> stop{false};
  std::atomic<size_t> seen{0};
  // Plays the chart that repaints from the F0 result while the pass replaces it.
  std::thread reader([&] {
    while (!stop.load()) {
      // Each read keeps the result it got for the whole loop over its values, while the cycles
      // below replace it.
      if (const auto result = engine->GetFZeroResult()) {
        size_t sum = 0;
        for (const FZeroValue& v : result->values) sum += v.frequency > 0.0f ? 1 : 0;
        seen.fetch_add(sum > 0 ? 1 : 0);
      }
      std::this_thread::yield();
    }
  });

  for (int cycle = 0; cycle < 100; ++cycle) {
    SCOPED_TRACE(cycle);
    input->SetSourceSamples(source, VirtualWaveIn::AtEnd::Silence);
    const bool byLimit = cycle % 2 == 0;
    // Even cycles end by the 3000-sample limit: 11 blocks and 28 frames. Odd cycles get a limit
    // they never reach, so they are stopped after four formant values and have a length that is
    // not known in advance.
    engine->SetRecordLimitOverride(byLimit ? 3000u : 0xFFFFFFFFu);
    listener->Clear();
    ASSERT_TRUE(engine->StartRecord());
    if (byLimit) {
      ASSERT_TRUE(listener->WaitCaptureEnd());
    } else {
      ASSERT_TRUE(listener->WaitFormants(4));
    }
    engine->StopRecord(false);
    ASSERT_TRUE(listener->WaitAnalyses(1));

    const uint32_t length = engine->GetSound()->GetLength();
    if (byLimit) {
      EXPECT_EQ(length, 3000u);
    }
    // The block and frame counts are checked against the length the sound actually has, which
    // holds for both kinds of cycle.
    EXPECT_EQ(engine->GetFormantTrack()->size(), CeilDiv(length, kRecordingBlockFrames));
    EXPECT_EQ(engine->GetFZeroResult()->values.size(), CeilDiv(length, 110));
    EXPECT_EQ(listener->AnalysisResults(), std::vector<bool>{true});
  }
  stop = true;
  reader.join();
  EXPECT_GT(seen.load(), 0u);
}

// The input is the one the settings name at each start; when it is not there the recording still
// happens, on the default input, and the Engine says which input was missing.
TEST(EngineInputs, EachRecording_UsesTheInputTheSettingsName_OrTheDefaultWhenItIsMissing) {
  const fs::path dir = testsupport::TestFolder("engine-inputs");
  Settings settings((dir / "Settings.ini").string());
  auto builtIn = std::make_shared<VirtualWaveIn>();
  auto usb = std::make_shared<VirtualWaveIn>();
  auto list = std::make_shared<VirtualWaveInList>();
  // The true passed with built-in is what makes the later cases fall back to it.
  list->Add("built-in", builtIn, true);
  list->Add("USB mic", usb);
  Engine engine(&settings, AudioInputs(list));
  Listener listener(engine);
  engine.SetRecordLimitOverride(550);

  // The two tones differ in pitch and amplitude, so comparing the recorded samples tells which
  // device was used.
  const std::vector<int16_t> low = Tone(550, 200.0, 4000.0), high = Tone(550, 300.0, 8000.0);
  struct Case {
    const char* setting;
    bool unplugUsb;
    const std::vector<int16_t>* heard;
    const char* missing;
  };
  // The unplugged cases run last. The third case removes the USB input and it stays removed, so
  // the fourth calls Remove again on a name that is already gone.
  const Case cases[] = {
      {"", false, &low, ""},
      {"USB mic", false, &high, ""},
      {"USB mic", true, &low, "USB mic"},
      {"", true, &low, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.unplugUsb ? ", unplugged" : ""));
    if (c.unplugUsb) list->Remove("USB mic");
    // Both devices are reset to full speed and their sources are refilled before every start, so
    // each case begins from the same state.
    for (auto& device : {builtIn, usb}) device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
    builtIn->SetSourceSamples(low, VirtualWaveIn::AtEnd::Silence);
    usb->SetSourceSamples(high, VirtualWaveIn::AtEnd::Silence);
    settings.SetInputDevice(c.setting);
    listener.Clear();
    ASSERT_TRUE(engine.StartRecord());
    // The missing name is checked at the start. A setting that names nothing reports no missing
    // input.
    EXPECT_EQ(engine.GetMissingInput(), c.missing);
    ASSERT_TRUE(listener.WaitCaptureEnd());
    // The stop passes true and no analysis is awaited; only the recorded samples are compared.
    engine.StopRecord(true);
    EXPECT_EQ(SoundSamples(engine), *c.heard);
  }
}

}  // namespace
}  // namespace vowelscope
