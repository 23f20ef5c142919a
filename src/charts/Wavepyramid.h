#pragma once
// Zoomed out over a long take, each column of the F0 chart stands for up to a hundred thousand frames,
// and reading them all again at every zoom or scroll would cost a tenth of a second for a two-hour
// take. The pyramid keeps the lowest and highest sample of every kBucketFrames frames, made once as
// the take is first shown and carried on as it grows, so that a column's envelope comes from its whole
// buckets and the few frames at its two ends: the very peaks WaveRender gives, for a small part of the
// reading. It costs 1/128 of the sound's memory.
// Everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "charts/Waverender.h"

namespace vowelscope {

class SoundStream;

class WavePyramid {
 public:
  static constexpr uint64_t kBucketFrames = 256;
  // Columns shorter than this many buckets are read whole: the buckets would save little there.
  static constexpr uint64_t kLeastBucketsPerColumn = 4;

  // Another take: every bucket goes.
  void Clear();
  // Makes the buckets of the frames not yet covered, up to the last whole bucket of the stream, which
  // must begin with the frames seen before (a take that grew). Only 16-bit sound is covered. False when
  // a read fails or the format is not 16-bit; the buckets made until then stay.
  bool Extend(SoundStream& sound);
  // Frames covered by whole buckets.
  uint64_t GetCoveredFrames() const { return buckets.size() * kBucketFrames; }
  size_t GetBucketCount() const { return buckets.size(); }

  // What WaveRender::Render gives for the `frames` frames from `first` on in `columns` columns (the
  // same boundaries, the same peaks), reading only the frames at the columns' ends that no covered
  // bucket holds. False on a failed read, the columns not reached left as they were.
  bool Render(SoundStream& sound, uint64_t first, uint64_t frames, size_t columns, WaveRender::PeakType* peaks);

  // Whether Render saves reading for columns of this many frames.
  static bool Pays(uint64_t framesPerColumn) { return framesPerColumn >= kLeastBucketsPerColumn * kBucketFrames; }

 private:
  struct Bucket {
    int16_t low = 0;
    int16_t high = 0;
  };
  // The lowest and highest sample of frames first ... last - 1, read from the sound; false on a failed read.
  bool ReadRange(SoundStream& sound, uint64_t first, uint64_t last, int16_t& low, int16_t& high);

  std::vector<Bucket> buckets;
  std::vector<int16_t> buffer;
};

}  // namespace vowelscope
