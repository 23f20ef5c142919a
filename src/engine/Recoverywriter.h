#pragma once
// The take as it is recorded, streamed to a WAVE file of its own, so that a crash, a kill or a logout
// during a long recording loses no more than the last moments: the next start offers it back.
//
// Threads: Open and Close run on the owner's thread; Push runs on the capture thread and only copies
// into a ring made at Open (no lock, no allocation, never a wait on the disk); the writer thread of its
// own drains the ring to the file every tenth of a second and writes the sizes into the header every
// two seconds, so that the file is a valid WAVE file at almost any moment. Should the ring ever fill
// (a disk that stalls for many seconds), what follows is left out of the file rather than shifted.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/Soundformat.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {

class RecoveryWriter {
 public:
  RecoveryWriter() = default;
  ~RecoveryWriter() { Close(); }
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // Starts a new file at path (replacing an earlier one) for 16-bit samples of format, with a ring of
  // ringSamples. False, with nothing running, when the file cannot be made.
  bool Open(const std::string& path, const SoundFormat& format, size_t ringSamples);
  // Capture thread: hands samples over to the writer.
  void Push(const int16_t* samples, size_t count);
  // Writes what is left, the final sizes, and ends the writer; the file stays. Harmless when not open.
  void Close();
  bool IsOpen() const { return writer.joinable(); }

  // Reads a file this class wrote, also one cut off by a crash (its header sizes are then set from
  // the file's length first), into `into`. False when there is none or it holds no sample.
  static bool Read(const std::string& path, SoundMemoryStream& into);
  // Whether path is such a file with at least one sample.
  static bool HasSamples(const std::string& path);

 private:
  void Run();
  // Appends what the ring holds; with fixSizes also writes the header's sizes and syncs the file.
  void Drain(bool fixSizes);

  std::FILE* file = nullptr;
  long dataStart = 0;  // the header's length: the data chunk's size field is its last four bytes
  uint64_t writtenSamples = 0;
  std::vector<int16_t> ring;
  std::atomic<size_t> head{0};  // samples pushed (capture thread)
  std::atomic<size_t> tail{0};  // samples taken (writer thread)
  std::atomic<bool> overflowed{false};
  std::thread writer;
  std::mutex stopLock;
  std::condition_variable stopChanged;
  bool stopping = false;
};

}  // namespace vowelscope
