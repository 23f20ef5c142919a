/*
 * Streams recorded samples into a WAVE file that stays readable after a crash. Open has the
 * program's WAVE writer make the header, finds where the data chunk begins and starts a writer
 * thread. Push copies samples into a ring indexed by two growing counters: the capture thread
 * advances head and the writer advances tail. Run wakes on each drain interval or on a stop
 * request and calls Drain, which appends the ring's contents and now and then rewrites the RIFF
 * and data sizes. Read and HasSamples work from the file alone, trusting its length over the
 * header's sizes.
 */
#include "engine/Recoverywriter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Filesystem.h"
#include "sound/Nullconvert.h"
#include "sound/Soundconverter.h"
#include "sound/Wavefilestream.h"

namespace vowelscope {

namespace {

constexpr std::chrono::milliseconds kDrainInterval{100};
constexpr std::chrono::seconds kHeaderInterval{2};

void PutLe32(std::FILE* file, long offset, uint64_t value) {
  // Sizes beyond 32 bits are capped at UINT32_MAX rather than wrapped.
  const uint32_t v = static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fseek(file, offset, SEEK_SET);
  std::fwrite(bytes, 1, 4, file);
}

// Writes the RIFF chunk's and the data chunk's sizes for dataBytes of sound after the header that ends
// at dataStart (the data chunk's size is its last field).
void PutSizes(std::FILE* file, long dataStart, uint64_t dataBytes) {
  // The RIFF size counts everything after its 8-byte id and size field: a 46-byte header with 1000
  // bytes of sound gives 46 - 8 + 1000 = 1038.
  PutLe32(file, 4, static_cast<uint64_t>(dataStart) - 8 + dataBytes);
  PutLe32(file, dataStart - 4, dataBytes);
}

// Where the sound of a WAVE file begins: after the header of its data chunk. -1 when it has none in
// its first bytes.
long DataStart(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  unsigned char h[256];
  const size_t n = std::fread(h, 1, sizeof h, file);
  std::fclose(file);
  // The walk starts at byte 12, past "RIFF", its size and "WAVE". Each step skips a chunk's 8-byte
  // header, its body and a pad byte when the size is odd. Only the first 256 bytes are searched,
  // and a chunk larger than that ends the search with -1.
  for (size_t at = 12; at + 8 <= n;) {
    const uint32_t size = h[at + 4] | h[at + 5] << 8 | h[at + 6] << 16 | static_cast<uint32_t>(h[at + 7]) << 24;
    if (std::memcmp(h + at, "data", 4) == 0) return static_cast<long>(at + 8);
    if (size > sizeof h) return -1;
    at += 8 + size + (size & 1);
  }
  return -1;
}

}  // namespace

bool RecoveryWriter::Open(const std::string& path, const SoundFormat& format, size_t ringSamples) {
  // Stops any writer still running for an earlier file, and flushes it, before the members below
  // are reset.
  Close();
  if (path.empty() || ringSamples == 0) return false;
  {
    // The program's own WAVE writer makes the header, so that the file reads as any session's sound.
    WaveFileStream empty(path, format, SoundFileStream::ModeCreate);
    if (!empty.IsOpen() || !empty.Close()) return false;
  }
  dataStart = DataStart(path);
  if (dataStart < 0) return false;
  file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  // Samples are appended from the file's end, which is just after the header.
  std::fseek(file, 0, SEEK_END);
  ring.assign(ringSamples, 0);
  head = 0;
  tail = 0;
  writtenSamples = 0;
  overflowed = false;
  stopping = false;
  try {
    writer = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    std::fclose(file);
    file = nullptr;
    return false;
  }
  return true;
}

void RecoveryWriter::Push(const int16_t* samples, size_t count) {
  // Once the ring has overflowed, every later push is dropped as well, so the file holds the
  // take's beginning with no gap inside it.
  if (!writer.joinable() || overflowed.load(std::memory_order_relaxed)) return;
  const size_t h = head.load(std::memory_order_relaxed);
  const size_t t = tail.load(std::memory_order_acquire);
  // h - t is what the writer has not yet taken. A push that does not fit whole is refused rather
  // than split.
  if (ring.size() - (h - t) < count) {
    overflowed.store(true, std::memory_order_relaxed);
    return;
  }
  // The copy is at most two parts, up to the ring's end and then from its start. With a ring of 8,
  // h = 6 and count 4, that is 2 samples at 6 and 2 at 0.
  for (size_t i = 0; i < count;) {
    const size_t at = (h + i) % ring.size();
    const size_t part = std::min(count - i, ring.size() - at);
    std::memcpy(ring.data() + at, samples + i, part * sizeof(int16_t));
    i += part;
  }
  // The release store makes the copied samples visible before the writer's acquire load of head
  // sees the new count.
  head.store(h + count, std::memory_order_release);
}

void RecoveryWriter::Run() {
  auto lastFix = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> guard(stopLock);
  while (!stopping) {
    // The wait ends after a drain interval or as soon as Close sets stopping. The lock is dropped
    // around Drain so that Close can take it.
    stopChanged.wait_for(guard, kDrainInterval, [this] { return stopping; });
    guard.unlock();
    const bool fix = std::chrono::steady_clock::now() - lastFix >= kHeaderInterval;
    Drain(fix);
    if (fix) lastFix = std::chrono::steady_clock::now();
    guard.lock();
  }
}

void RecoveryWriter::Drain(bool fixSizes) {
  const size_t h = head.load(std::memory_order_acquire);
  size_t t = tail.load(std::memory_order_relaxed);
  while (t < h) {
    const size_t at = t % ring.size();
    const size_t part = std::min(h - t, ring.size() - at);
    std::fwrite(ring.data() + at, sizeof(int16_t), part, file);
    t += part;
    writtenSamples += part;
  }
  // Tail is released only after the samples have gone to fwrite, so Push reuses no slot still
  // being written.
  tail.store(t, std::memory_order_release);
  // In the system's hands from here: a killed process loses none of it.
  std::fflush(file);
  if (!fixSizes) return;
  PutSizes(file, dataStart, writtenSamples * sizeof(int16_t));
  // Back at the end, so that the next drain appends after the sound rather than over the header.
  std::fseek(file, 0, SEEK_END);
  platform::SyncFile(file);
}

void RecoveryWriter::Close() {
  if (!writer.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(stopLock);
    stopping = true;
  }
  stopChanged.notify_all();
  writer.join();
  // Runs after the join, so the writer thread is gone. It takes what was pushed after the thread's
  // last drain and writes the final sizes.
  Drain(true);
  std::fclose(file);
  file = nullptr;
  ring.clear();
  ring.shrink_to_fit();
}

bool RecoveryWriter::Read(const std::string& path, SoundMemoryStream& into) {
  const SoundFormat format = into.GetFormat();
  const long header = DataStart(path);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (header < 0 || error || size <= static_cast<uintmax_t>(header)) return false;
  // A crash leaves the sizes of the last fix-up: the data is whatever follows the header, whole samples.
  const uint64_t dataBytes = (size - static_cast<uintmax_t>(header)) / format.GetBlockAlign() * format.GetBlockAlign();
  // When the file cannot be opened for writing, reading goes on with the header's sizes as they
  // stand.
  if (std::FILE* file = std::fopen(path.c_str(), "r+b")) {
    PutSizes(file, header, dataBytes);
    std::fclose(file);
  }
  WaveFileStream wave(path, SoundFileStream::ModeRead);
  if (!wave.IsOpen() || wave.GetFormat() != format) return false;
  into.Resize(0);
  SoundConvertExecuter executer;
  executer.SetConverter(NullConvert());
  return executer.Run(wave, into) && into.GetLength() > 0;
}

bool RecoveryWriter::HasSamples(const std::string& path) {
  const long header = DataStart(path);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // At least one 16-bit sample must follow the header.
  return header >= 0 && !error && size >= static_cast<uintmax_t>(header) + sizeof(int16_t);
}

}  // namespace vowelscope
