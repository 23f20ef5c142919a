/*
 * Tests AudioOut and Playback against a VirtualWaveOut whose clock the test drives: either as fast
 * as possible, or manually with Step(frames) so that the position and stop cases land on known
 * frame counts. A Listener registered on the player records each callback as an Event of {type,
 * frames}. The tests check that sequence, the samples the device played and the buffers it still
 * holds. Source builds an in-memory Mono16 stream, and FailingSource turns a chosen read into an
 * error. Each failure case then opens and plays again on the same objects to show that nothing was
 * left behind.
 */
#include "audio/Audioout.h"
#include "audio/Playback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Audiotestsupport.h"
#include "platform/Virtualwaveout.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {
namespace {

using audiotest::Event;
using audiotest::Eventually;
using audiotest::Listener;
using audiotest::Mono16;
using audiotest::Ramp;

// The stream is written first and rewound afterwards, because Write leaves the position at the end
// and playback reads from the stream's current position; an empty vector skips the Write and
// yields a zero-length source.
std::unique_ptr<SoundMemoryStream> Source(const std::vector<int16_t>& samples) {
  auto s = std::make_unique<SoundMemoryStream>(Mono16());
  if (!samples.empty()) s->Write(samples.data(), static_cast<unsigned>(samples.size()), nullptr);
  s->Seek(0, kSeekBegin);
  return s;
}

// Reads `failAfter` times, then fails.
class FailingSource : public SoundStream {
 public:
  // A length of 100000 keeps the source from running out before the failing read; the format and
  // length fields are set directly, so the stream needs no backing data.
  explicit FailingSource(unsigned failAfter) : failAfter(failAfter) {
    format = Mono16();
    canRead = true;
    length = 100000;
  }
  // With failAfter 2, reads 0 and 1 succeed and read 2 returns false; each successful read fills
  // two zero bytes per frame, matching the 16-bit mono format.
  bool Read(void* buffer, unsigned frames, int* read) override {
    if (reads++ >= failAfter) return false;
    std::memset(buffer, 0, frames * 2);
    if (read != nullptr) *read = static_cast<int>(frames);
    return true;
  }
  bool Write(const void*, unsigned, int*) override { return false; }
  bool Seek(int, int) override { return false; }
  unsigned Tell() override { return 0; }
  // With canRead cleared, Start refuses the stream before anything is queued.
  void SetReadable(bool value) { canRead = value; }

  unsigned failAfter;
  unsigned reads = 0;
};

class AudioOutTest : public ::testing::Test {
 protected:
  // The members are declared device, listener, out, so out is destroyed first and its callbacks
  // never reach a destroyed listener.
  AudioOutTest() : device(std::make_shared<VirtualWaveOut>()), out(Mono16(), AudioOutDevice(), device) {
    out.AddCallback(CallbackMethod<Listener, AudioCallbackParams>(&listener, &Listener::OnAudio));
  }
  std::shared_ptr<VirtualWaveOut> device;
  Listener listener;
  AudioOut out;
};

TEST_F(AudioOutTest, PlaysTheSourceFromItsPosition_ThenOneSilentFrame) {
  device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  auto source = Source(Ramp(2500));
  ASSERT_TRUE(source->Seek(100, kSeekBegin));
  // The worked count: the source is seeked to frame 100, leaving 2400 frames. In 500-frame buffers
  // that gives progress at 500, 1000, 1500, 2000 and 2400, then 2401 once the silent end frame has
  // played.
  ASSERT_TRUE(out.Open(1000, 3));  // 500 frames a buffer
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(listener.WaitForType(2));
  std::vector<int16_t> expected = Ramp(2400, 100);
  expected.push_back(0);
  EXPECT_EQ(device->PlayedSamples(), expected);
  EXPECT_EQ(listener.Events(), (std::vector<Event>{{1, 0}, {3, 500}, {3, 1000}, {3, 1500}, {3, 2000}, {3, 2400},
                                                   {3, 2401}, {2, 2401}}));
  EXPECT_FALSE(out.IsPlaying()) << "false by itself at the end of the source";
  EXPECT_TRUE(out.Stop());
  EXPECT_EQ(listener.Count(2), 1) << "Stop after the end only joins the thread";
  EXPECT_EQ(device->QueuedCount(), 0u);
}

TEST_F(AudioOutTest, EmptySource_PlaysOneSilentFrame) {
  device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  auto source = Source({});
  // A buffer size of 0 takes the default buffer size; the source is empty, so only the single
  // silent frame is queued and reported as frame 1.
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(listener.WaitForType(2));
  EXPECT_EQ(listener.Types(), (std::vector<int32_t>{1, 3, 2}));
  EXPECT_EQ(listener.Events()[1], (Event{3, 1}));
  EXPECT_EQ(device->PlayedSamples(), std::vector<int16_t>{0});
  EXPECT_EQ(device->CallCount(WaveOperation::Queue), 1u);
}

TEST_F(AudioOutTest, SourceShorterThanABuffer_QueuesDataAndEndMarkerOnly) {
  device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  auto source = Source(Ramp(1000));
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(listener.WaitForType(2));
  // 1000 frames fit in one default buffer, so only that buffer and the end marker reach the
  // device.
  EXPECT_EQ(device->CallCount(WaveOperation::Queue), 2u) << "the third header is never queued";
  EXPECT_EQ(listener.Events(), (std::vector<Event>{{1, 0}, {3, 1000}, {3, 1001}, {2, 1001}}));
  EXPECT_TRUE(out.Stop());
}

TEST_F(AudioOutTest, GetPosition_NeverExceedsTheFramesRead) {
  device->SetManual();
  auto source = Source(Ramp(600));
  ASSERT_TRUE(out.Open(1000, 3));
  EXPECT_EQ(out.GetPosition(), 0u) << "0 when not playing";
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(Eventually([&] { return device->QueuedCount() == 3; }));  // 500, 100 and the end marker
  device->Step(250);
  EXPECT_EQ(out.GetPosition(), 250u);
  device->Step(350);
  EXPECT_EQ(out.GetPosition(), 600u);
  // The silent frame is counted by the device, but the position is held at the 600 frames actually
  // read from the source.
  device->Step(1);  // the silent end frame: the device counts 601
  EXPECT_LE(out.GetPosition(), 600u);
  ASSERT_TRUE(listener.WaitForType(2));
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(out.GetPosition(), 0u);
  out.Stop();

  // The same in real time, read as the main window's timer would.
  device->SetSpeed(4.0);
  listener.Clear();
  auto again = Source(Ramp(2000));
  ASSERT_TRUE(out.Open(1000, 3));
  ASSERT_TRUE(out.Start(again.get()));
  unsigned last = 0;
  while (out.IsPlaying()) {
    unsigned p = out.GetPosition();
    EXPECT_LE(p, 2000u);
    // The position reads 0 before playback has started and after it has ended, so zeros are left
    // out of the check that it never goes backwards.
    if (p != 0) {
      EXPECT_GE(p, last) << "the cursor never runs back";
      last = p;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(last, 0u);
  EXPECT_TRUE(out.Stop());
}

TEST_F(AudioOutTest, StopWhilePlaying_ReportsTheStopPosition_Once) {
  device->SetManual();
  auto source = Source(Ramp(30000));
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(Eventually([&] { return device->QueuedCount() == 3; }));
  // The default buffer is 11025 frames (22050 bytes), so this step plays one full buffer plus 1234
  // frames into the second; the wait ensures the first buffer's progress report has arrived before
  // Stop.
  device->Step(11025 + 1234);
  ASSERT_TRUE(listener.WaitForFrames(11025));
  EXPECT_EQ(out.GetPosition(), 11025u + 1234u);
  EXPECT_TRUE(out.Stop());
  // Stop reports the end at the device position, not at a buffer boundary, and only once.
  EXPECT_EQ(listener.Events().back(), (Event{2, 11025 + 1234}));
  EXPECT_EQ(listener.Count(2), 1);
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(device->QueuedCount(), 0u) << "every buffer came back";
  EXPECT_TRUE(out.Close());
  EXPECT_FALSE(device->IsOpen());
}

TEST_F(AudioOutTest, CloseOrOpenWhilePlaying_EndsThePlaybackFirst) {
  device->SetManual();
  auto source = Source(Ramp(30000));
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  device->Step(100);
  // Reopening a device that is playing first ends the playback with one type-2 event, then opens
  // the device again.
  EXPECT_TRUE(out.Open(0, 3));
  EXPECT_EQ(listener.Count(2), 1);
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_TRUE(device->IsOpen()) << "opened afresh";
  ASSERT_TRUE(out.Start(source.get()));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(listener.Count(2), 2);
  EXPECT_FALSE(device->IsOpen());
}

TEST_F(AudioOutTest, StopBeforeAnythingPlayed_EndsAtOnce) {
  device->SetManual();
  auto source = Source(Ramp(30000));
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  EXPECT_TRUE(out.Stop());
  EXPECT_EQ(listener.Types().back(), 2);
  EXPECT_EQ(listener.Count(2), 1);
  EXPECT_TRUE(device->PlayedSamples().empty());
}

TEST_F(AudioOutTest, OpenAndStart_RefuseWhatCannotPlay) {
  SoundFormat raw = Mono16();
  // A native layout of 0 makes the format unplayable, so Open must refuse before it touches the
  // device.
  raw.SetNativeLayout(0);
  AudioOut foreign(raw, AudioOutDevice(), device);
  EXPECT_FALSE(foreign.Open(0, 3));
  EXPECT_EQ(device->CallCount(WaveOperation::Open), 0u) << "no device opened";

  auto source = Source(Ramp(100));
  EXPECT_FALSE(out.Start(source.get())) << "no device open";
  // One byte cannot hold a 2-byte frame, so the buffer size is refused and the device stays
  // closed.
  EXPECT_FALSE(out.Open(1, 3)) << "a buffer must hold a frame";
  EXPECT_FALSE(device->IsOpen());
  ASSERT_TRUE(out.Open(0, 3));
  SoundFormat stereo = Mono16();
  stereo.SetChannels(2);
  SoundMemoryStream wrong(stereo);
  EXPECT_FALSE(out.Start(&wrong));
  FailingSource unreadable(10);
  unreadable.SetReadable(false);
  EXPECT_FALSE(out.Start(&unreadable));
  EXPECT_FALSE(out.Start(nullptr));
  EXPECT_TRUE(listener.Events().empty());
  // Every refused Start leaves no events; the default size is 22050 bytes.
  EXPECT_EQ(out.GetBufferBytes(), 22050u);
}

TEST_F(AudioOutTest, FailureWhileTheDeviceHoldsBuffers_EndsWithType4WithoutWaiting) {
  // Because the device never returns buffers by itself, the failure path has to reclaim the queued
  // buffers and end without waiting for playback to drain them.
  device->SetManual();  // nothing is ever played back by itself
  device->InjectFailure(WaveOperation::Queue, 1);
  auto source = Source(Ramp(30000));
  ASSERT_TRUE(out.Open(0, 3));
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(listener.WaitForType(4));
  EXPECT_EQ(listener.Types(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(device->QueuedCount(), 0u);
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_TRUE(out.Stop());
  EXPECT_EQ(listener.Count(2), 0);
}

// An output that stops taking buffers (its clock stands still, as a device that vanished) ends the
// playback by itself as lost, with the samples played until then, instead of waiting for ever.
TEST_F(AudioOutTest, OutputThatStopsTakingBuffers_EndsAsLost) {
  device->SetManual();
  // With a 50 ms limit, the test does not sit through a long timeout once the manual clock stops
  // after Step(1000).
  out.SetStallLimit(std::chrono::milliseconds(50));
  auto source = Source(Ramp(5000));
  ASSERT_TRUE(out.Open(1000, 3));  // 500 frames a buffer
  ASSERT_TRUE(out.Start(source.get()));
  ASSERT_TRUE(Eventually([&] { return device->QueuedCount() == 3; }));
  // Step(1000) plays the first two 500-frame buffers; after that the clock stands still, so the
  // end event carries 1000.
  EXPECT_EQ(device->Step(1000), 1000u);
  ASSERT_TRUE(listener.WaitForType(5));
  EXPECT_EQ(listener.Events().back(), (Event{5, 1000}));
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_TRUE(out.Stop());
  EXPECT_EQ(device->QueuedCount(), 0u);
  EXPECT_EQ(listener.Count(2), 0);
}

// Each device or source operation fails once during a playback: it ends with the type given (or Open
// refuses), and the next playback on the same objects plays the whole source.
TEST(AudioOut, OperationFailures_EndThePlayback_AndTheNextOneWorks) {
  struct Case {
    const char* name;
    WaveOperation op;
    bool failSource;
    bool opens;
    int32_t endType;
  };
  // Reset and close failures still end with type 2, while prepare, queue, unprepare, position and
  // read failures end with type 4; an open failure makes Open return false, so endType is not
  // checked for it.
  const Case cases[] = {
      {"open", WaveOperation::Open, false, false, 0},
      {"prepare", WaveOperation::Prepare, false, true, 4},
      {"queue", WaveOperation::Queue, false, true, 4},
      {"unprepare", WaveOperation::Unprepare, false, true, 4},
      {"position", WaveOperation::Position, false, true, 4},
      {"reset", WaveOperation::Reset, false, true, 2},
      {"close", WaveOperation::Close, false, true, 2},
      {"source read", WaveOperation::kCount, true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = std::make_shared<VirtualWaveOut>();
    device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
    Listener listener;
    AudioOut out(Mono16(), AudioOutDevice(), device);
    out.AddCallback(CallbackMethod<Listener, AudioCallbackParams>(&listener, &Listener::OnAudio));
    // A source-read case injects no device failure, so its op field goes unused.
    if (!c.failSource) device->InjectFailure(c.op);
    FailingSource failing(2);
    auto source = Source(Ramp(3000));
    // FailingSource(2) fails on its third read, partway into a 3000-frame playback of 500-frame
    // buffers.
    SoundStream* first = c.failSource ? static_cast<SoundStream*>(&failing) : source.get();
    ASSERT_EQ(out.Open(1000, 3), c.opens);
    if (c.opens) {
      ASSERT_TRUE(out.Start(first));
      ASSERT_TRUE(Eventually([&] { return !out.IsPlaying(); }));
      ASSERT_FALSE(listener.Events().empty());
      EXPECT_EQ(listener.Types().front(), 1);
      EXPECT_EQ(listener.Types().back(), c.endType);
      EXPECT_EQ(listener.Count(2) + listener.Count(4), 1) << "exactly one end";
    } else {
      EXPECT_FALSE(out.Start(first));
    }
    EXPECT_TRUE(out.Stop());
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(device->IsOpen());

    // Failures, the record of played samples and the listener are cleared so the second playback
    // is judged on its own.
    device->ClearFailures();
    device->ClearPlayed();
    listener.Clear();
    auto again = Source(Ramp(2000));
    ASSERT_TRUE(out.Open(1000, 3));
    ASSERT_TRUE(out.Start(again.get()));
    ASSERT_TRUE(listener.WaitForType(2));
    std::vector<int16_t> expected = Ramp(2000);
    expected.push_back(0);
    // The full 2000-frame ramp plus the silent end frame shows that the earlier failure left no
    // buffer or position behind.
    EXPECT_EQ(device->PlayedSamples(), expected);
    EXPECT_TRUE(out.Stop());
    EXPECT_TRUE(out.Close());
  }
}

// Playback plays a copy: the recording may be replaced while it plays, and the copy goes with the stop.
TEST(Playback, PlaysACopyOfTheSound_WhichTheStopReleases) {
  auto device = std::make_shared<VirtualWaveOut>();
  device->SetManual();
  Playback playback(Mono16(), device);
  Listener listener;
  playback.AddCallback(CallbackMethod<Listener, AudioCallbackParams>(&listener, &Listener::OnAudio));
  auto sound = Source(Ramp(3000));
  ASSERT_EQ(playback.Start(*sound), Playback::StartResult::Started);
  // The copy is taken at Start, so the overwrite below must not reach the device.
  EXPECT_TRUE(playback.HoldsCopy());
  // The recording changes under the playback: what plays is what was there at the start.
  sound->Seek(0, kSeekBegin);
  const std::vector<int16_t> other(3000, 7);
  sound->Write(other.data(), 3000, nullptr);
  // The device clock starts only after the overwrite, so nothing has played before the sound
  // changes.
  device->SetSpeed(VirtualWaveDevice::kAsFastAsPossible);
  ASSERT_TRUE(listener.WaitForType(kAudioEnded));
  std::vector<int16_t> expected = Ramp(3000);
  expected.push_back(0);
  EXPECT_EQ(device->PlayedSamples(), expected);
  playback.Stop();
  // Stop releases the copy even though the playback had already ended by itself.
  EXPECT_FALSE(playback.HoldsCopy());
  EXPECT_FALSE(playback.IsPlaying());
}

TEST(Playback, WhatCannotPlay_HoldsNothing) {
  auto device = std::make_shared<VirtualWaveOut>();
  Playback playback(Mono16(), device);
  auto empty = Source({});
  // A zero-length sound is refused before any copy is taken.
  EXPECT_EQ(playback.Start(*empty), Playback::StartResult::NothingToPlay);
  EXPECT_FALSE(playback.HoldsCopy());
  device->InjectFailure(WaveOperation::Open);
  auto sound = Source(Ramp(500));
  EXPECT_EQ(playback.Start(*sound), Playback::StartResult::DeviceFailed);
  EXPECT_FALSE(playback.HoldsCopy()) << "a refused device leaves no copy behind";
  EXPECT_FALSE(playback.IsPlaying());
  // The injected Open failure is used up by the failed Start, so the same sound starts on the next
  // call.
  EXPECT_EQ(playback.Start(*sound), Playback::StartResult::Started) << "the next start works";
  playback.Stop();
}

}  // namespace
}  // namespace vowelscope
