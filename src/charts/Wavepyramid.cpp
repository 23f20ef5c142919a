/*
 * Builds per-bucket sample extremes incrementally and uses them to produce the same column peaks
 * WaveRender would. Extend reads only the frames past the covered buckets, seeking the stream
 * there, so it is called again as a take grows. Render needs the buckets made by Extend for the
 * covered part and reads the rest through ReadRange, both sharing one reused buffer.
 */
#include "charts/Wavepyramid.h"

#include <algorithm>

#include "analysis/Mathutilities.h"
#include "sound/Soundstream.h"

namespace vowelscope {

namespace {

constexpr uint64_t kReadFrames = 65536;  // per read while extending: a bounded buffer for any take

}  // namespace

void WavePyramid::Clear() {
  buckets.clear();
  buckets.shrink_to_fit();
}

bool WavePyramid::Extend(SoundStream& sound) {
  const SoundFormat& format = sound.GetFormat();
  if (format.GetBitsPerSample() != 16 || format.GetChannels() == 0) return false;
  const unsigned channels = format.GetChannels();
  // Only whole buckets are made: the frames past the last one wait for a later Extend.
  const uint64_t wanted = sound.GetLength() / kBucketFrames;
  if (wanted <= buckets.size()) return true;
  buckets.reserve(static_cast<size_t>(wanted));
  uint64_t position = GetCoveredFrames();
  // The stream is read from the first uncovered frame, so the earlier frames must be those the
  // buckets were made from.
  if (!sound.Seek(static_cast<int>(position), kSeekBegin)) return false;
  buffer.resize(static_cast<size_t>(kReadFrames) * channels);
  while (buckets.size() < wanted) {
    // While fewer than 65536 frames remain to be covered, this asks for exactly the frames still
    // needed, a whole number of buckets.
    const uint64_t count = std::min<uint64_t>(kReadFrames, (wanted - buckets.size()) * kBucketFrames);
    int got = 0;
    if (!sound.Read(buffer.data(), static_cast<unsigned>(count), &got) || got <= 0) return false;
    const uint64_t whole = std::min<uint64_t>(static_cast<uint64_t>(got), count) / kBucketFrames;
    for (uint64_t b = 0; b < whole; ++b) {
      const int16_t* first = buffer.data() + b * kBucketFrames * channels;
      // The samples are interleaved, so one bucket holds the extremes over all channels together.
      const auto [low, high] = std::minmax_element(first, first + kBucketFrames * channels);
      buckets.push_back(Bucket{*low, *high});
    }
    position += whole * kBucketFrames;
    // A short read that ends inside a bucket: that bucket is read again from its start.
    if (whole * kBucketFrames != static_cast<uint64_t>(got) && !sound.Seek(static_cast<int>(position), kSeekBegin)) {
      return false;
    }
    // A read too short for even one bucket ends with false rather than looping on it.
    if (whole == 0) return false;
  }
  return true;
}

bool WavePyramid::ReadRange(SoundStream& sound, uint64_t first, uint64_t last, int16_t& low, int16_t& high) {
  // An empty range leaves low and high as the caller set them.
  if (first >= last) return true;
  const unsigned channels = std::max<unsigned>(sound.GetFormat().GetChannels(), 1);
  if (!sound.Seek(static_cast<int>(first), kSeekBegin)) return false;
  while (first < last) {
    const uint64_t count = std::min<uint64_t>(last - first, kReadFrames);
    buffer.resize(static_cast<size_t>(count) * channels);
    int got = 0;
    if (!sound.Read(buffer.data(), static_cast<unsigned>(count), &got) || got <= 0) return false;
    const size_t samples = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(got), count)) * channels;
    const auto [lo, hi] = std::minmax_element(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(samples));
    low = std::min(low, *lo);
    high = std::max(high, *hi);
    // The position advances by whole frames actually read, so a short read is continued by the
    // next pass.
    first += samples / channels;
  }
  return true;
}

bool WavePyramid::Render(SoundStream& sound, uint64_t first, uint64_t frames, size_t columns,
                         WaveRender::PeakType* peaks) {
  if (columns == 0) return true;
  const SoundFormat& format = sound.GetFormat();
  if (format.GetBitsPerSample() != 16 || format.GetChannels() == 0) return false;
  // WaveRender's boundaries, to the same rounding.
  const auto boundary = [frames, columns](size_t k) {
    return static_cast<uint64_t>(Round(static_cast<double>(k) * static_cast<double>(frames) / columns));
  };
  const uint64_t covered = GetCoveredFrames();
  uint64_t begin = first + boundary(0);
  for (size_t k = 0; k < columns; ++k) {
    const uint64_t end = first + boundary(k + 1);
    if (end <= begin) {
      peaks[k] = WaveRender::PeakType{};
      begin = end;
      continue;
    }
    // Starting at the extremes of the 16-bit range lets the first sample seen replace both.
    int16_t low = 32767, high = -32768;
    // The whole buckets inside the column, within the covered frames; the ends are read.
    const uint64_t b0 = (begin + kBucketFrames - 1) / kBucketFrames;
    // Example with covered 1024: a column of frames 300 to 1499 gets b0 2 and b1 4, so it reads
    // 300 to 511, takes buckets 2 and 3, and reads 1024 to 1499.
    const uint64_t b1 = std::min(end, covered) / kBucketFrames;
    if (b1 > b0) {
      if (!ReadRange(sound, begin, b0 * kBucketFrames, low, high)) return false;
      for (uint64_t b = b0; b < b1; ++b) {
        low = std::min(low, buckets[static_cast<size_t>(b)].low);
        high = std::max(high, buckets[static_cast<size_t>(b)].high);
      }
      if (!ReadRange(sound, b1 * kBucketFrames, end, low, high)) return false;
    } else if (!ReadRange(sound, begin, end, low, high)) {
      return false;
    }
    peaks[k] = WaveRender::PeakType{static_cast<float>(low), static_cast<float>(high)};
    begin = end;
  }
  return true;
}

}  // namespace vowelscope
