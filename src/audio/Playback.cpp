/*
 * Plays a stretch of a SoundMemoryStream from a private copy through one AudioOut. Start stops
 * what plays, copies the frames into a fresh stream, rewinds it, then opens and starts the output
 * on it. Stop ends the output before it frees the copy, so the playback thread has been joined
 * before the stream it reads is gone.
 */
#include "audio/Playback.h"

#include <algorithm>
#include <new>

namespace vowelscope {

namespace {

AudioOut MakeOutput(const SoundFormat& format, std::shared_ptr<WaveOutDevice> device) {
  if (device) return AudioOut(format, AudioOutDevice(kWaveMapper), std::move(device));
  return AudioOut(format, AudioOutDevice(kWaveMapper));
}

}  // namespace

Playback::Playback(const SoundFormat& format, std::shared_ptr<WaveOutDevice> device)
    : output(MakeOutput(format, std::move(device))) {}

Playback::StartResult Playback::Start(SoundMemoryStream& sound) { return Start(sound, 0, sound.GetLength()); }

Playback::StartResult Playback::Start(SoundMemoryStream& sound, uint32_t first, uint32_t last) {
  Stop();
  // For a sound of 100 frames, first 90 and last 200 become 90 and 100, so 10 frames play, while
  // first 100 gives NothingToPlay.
  last = std::min(last, sound.GetLength());
  if (first >= last) return StartResult::NothingToPlay;
  const uint32_t length = last - first;
  auto taken = std::unique_ptr<SoundMemoryStream>(new (std::nothrow) SoundMemoryStream(sound.GetFormat()));
  if (taken == nullptr || !taken->Resize(length)) return StartResult::OutOfMemory;
  sound.Seek(static_cast<int>(first), kSeekBegin);
  int read = 0;
  sound.Read(taken->GetData(), length, &read);
  taken->Seek(0, kSeekBegin);
  copy = std::move(taken);
  // GetPosition adds this to the output's position, which counts from zero at Start.
  startFrame = first;
  if (output.Open(0, kBuffers) && output.Start(copy.get())) return StartResult::Started;
  // Nothing plays, and nothing will report an end: release the device and the copy now.
  Stop();
  return StartResult::DeviceFailed;
}

void Playback::Stop() {
  output.Stop();
  output.Close();
  copy.reset();
}

}  // namespace vowelscope
