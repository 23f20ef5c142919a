/*
 * Records sound through a PortAudio input stream. Open builds a Stream and passes its address to
 * PortAudio as the callback's user pointer. Queue pushes buffers into the stream's lock-free inbox
 * from any thread, and the real-time Callback moves them onto its own first..last list as it fills
 * them, handing each full one back through the owner's callback. Start, Stop, Reset and Close take
 * the control lock; once a stream is stopped, the control thread owns the list and hands back or
 * forgets what is left.
 */
#include "platform/Portaudiowavein.h"

#include <portaudio.h>

#include <algorithm>
#include <cstring>

#include "platform/Portaudiolibrary.h"

namespace vowelscope {

struct PortAudioWaveIn::Stream {
  PaStream* pa = nullptr;
  bool running = false;  // control thread only
  // Bytes per frame (the format's blockAlign), the unit buffers are filled in, so a frame is never
  // split between two buffers.
  unsigned block = 0;
  WaveDoneCallback callback = nullptr;
  void* instance = nullptr;
  WaveHeaderInbox inbox;
  // The queue being filled: owned by the callback while the stream runs, by the control thread otherwise.
  WaveHeader* first = nullptr;
  WaveHeader* last = nullptr;
  // Bytes captured since Open or the last Reset; atomic so that GetPosition can read it while the
  // callback adds to it, and it wraps at 2^32.
  std::atomic<uint32_t> position{0};

  void PopFirst() { HandBackHeader(PopHeader(first, last), callback, instance); }

  // Real-time thread: copy, count, hand back.
  void Capture(const uint8_t* in, unsigned long frames) {
    // For example, 256 frames of 16-bit stereo (block 4) come to 1024 bytes.
    size_t bytes = size_t{frames} * block;
    while (bytes > 0) {
      if (first == nullptr) inbox.TakeInto(first, last);
      if (first == nullptr) return;  // nothing queued: the frames are lost, as on any sound card
      WaveHeader* h = first;
      uint32_t filled = h->bytesRecorded.load(std::memory_order_relaxed);
      // Room is rounded down to whole frames: a 1002-byte buffer with 4-byte frames takes 1000
      // bytes, and its last 2 bytes stay unused.
      size_t room = (h->bufferLength - filled) / block * block;
      size_t n = std::min(room, bytes);
      if (n > 0) {
        if (in != nullptr) {
          std::memcpy(h->data + filled, in, n);
          in += n;
        } else {
          std::memset(h->data + filled, 0, n);
        }
        filled += static_cast<uint32_t>(n);
        h->bytesRecorded.store(filled, std::memory_order_relaxed);
        position.fetch_add(static_cast<uint32_t>(n), std::memory_order_relaxed);
        bytes -= n;
      }
      // Less than a frame of room left (1002 - 1000 = 2, and 2 / 4 = 0) means full: it is handed
      // back, and the loop goes on into the next buffer.
      if ((h->bufferLength - filled) / block == 0) PopFirst();
    }
  }

  static int Callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* user) {
    static_cast<Stream*>(user)->Capture(static_cast<const uint8_t*>(input), frames);
    return paContinue;
  }
};

PortAudioWaveIn::PortAudioWaveIn(uint32_t id) : deviceId(id) {}

PortAudioWaveIn::PortAudioWaveIn(const std::string& name) : deviceId(kWaveMapper), deviceName(name) {}

PortAudioWaveIn::~PortAudioWaveIn() { Close(); }

bool PortAudioWaveIn::Open(const WaveDeviceFormat& format, WaveDoneCallback callback, void* instance) {
  std::lock_guard<std::mutex> guard(control);
  // An open device is not reopened.
  if (stream != nullptr) return false;
  auto s = std::make_unique<Stream>();
  s->block = format.blockAlign;
  s->callback = callback;
  s->instance = instance;
  // s.get() stays valid after the move into stream, because moving the unique_ptr keeps the same
  // Stream object.
  s->pa = OpenPortAudioStream(true, deviceId, format, &Stream::Callback, s.get(), deviceName);
  if (s->pa == nullptr) return false;
  stream = std::move(s);
  return true;
}

bool PortAudioWaveIn::Close() {
  std::lock_guard<std::mutex> guard(control);
  if (stream == nullptr) return false;
  bool ok = StopPortAudioStream(stream->pa, stream->running);
  // The stream is closed even when stopping failed; both results go into ok.
  ok = Pa_CloseStream(stream->pa) == paNoError && ok;
  // The owner frees its buffers after Close; forget the ones still queued.
  stream->inbox.TakeInto(stream->first, stream->last);
  // Buffers still queued at Close make it return false; they are dropped without being handed
  // back.
  bool held = stream->first != nullptr;
  DropHeaders(stream->first, stream->last);
  stream.reset();
  ReleasePortAudio();
  return ok && !held;
}

bool PortAudioWaveIn::Prepare(WaveHeader& header) { return PrepareHeader(header); }

bool PortAudioWaveIn::Unprepare(WaveHeader& header) { return UnprepareHeader(header); }

bool PortAudioWaveIn::Queue(WaveHeader& header) {
  Stream* s = stream.get();
  // Queue takes no lock. A buffer shorter than one frame could never be filled, so it is refused.
  if (s == nullptr || !CanQueueHeader(header) || header.bufferLength < s->block) return false;
  // The count is cleared before Push, whose release store publishes it to the callback's acquire
  // in TakeInto.
  header.bytesRecorded.store(0, std::memory_order_relaxed);
  MarkQueued(header);
  s->inbox.Push(&header);
  return true;
}

bool PortAudioWaveIn::Start() {
  std::lock_guard<std::mutex> guard(control);
  if (stream == nullptr) return false;
  if (stream->running) return true;
  if (Pa_StartStream(stream->pa) != paNoError) return false;
  stream->running = true;
  return true;
}

bool PortAudioWaveIn::Stop() {
  std::lock_guard<std::mutex> guard(control);
  if (stream == nullptr) return false;
  bool ok = StopPortAudioStream(stream->pa, stream->running);
  // The callback has ended: this thread owns the queue now.
  stream->inbox.TakeInto(stream->first, stream->last);
  // Only a partly filled first buffer is handed back; empty ones stay queued for the next Start.
  if (stream->first != nullptr && stream->first->bytesRecorded.load(std::memory_order_relaxed) > 0) {
    stream->PopFirst();
  }
  return ok;
}

bool PortAudioWaveIn::Reset() {
  std::lock_guard<std::mutex> guard(control);
  if (stream == nullptr) return false;
  bool ok = StopPortAudioStream(stream->pa, stream->running);
  // Reset hands back every queued buffer, full or not, through the owner's callback.
  TakeBackAll(true);
  stream->position.store(0, std::memory_order_relaxed);
  return ok;
}

// Called with the control lock held and the stream stopped, so the list belongs to this thread.
void PortAudioWaveIn::TakeBackAll(bool tellOwner) {
  stream->inbox.TakeInto(stream->first, stream->last);
  if (!tellOwner) {
    DropHeaders(stream->first, stream->last);
    return;
  }
  HandBackHeaders(stream->first, stream->last, stream->callback, stream->instance);
}

bool PortAudioWaveIn::GetPosition(uint32_t& bytes) {
  Stream* s = stream.get();
  if (s == nullptr) return false;
  bytes = s->position.load(std::memory_order_relaxed);
  return true;
}

}  // namespace vowelscope
