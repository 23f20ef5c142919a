#pragma once
// A recording read as the recorder reads it: block after block of kRecordingBlockFrames, each under the Hann
// window. The tests of the analyses share it so that each says only what it checks of the answers.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "analysis/Windowfunction.h"
#include "sound/Recordingformat.h"

namespace vowelscope::testblocks {

constexpr unsigned kBlock = kRecordingBlockFrames;

// Calls each(from, frame) for every whole block of `samples` from `start`, `frame` the block windowed.
template <typename Samples, typename Each>
void ForEachWindowedBlock(const Samples& samples, size_t start, Each&& each) {
  std::vector<double> frame(kBlock);
  for (size_t from = start; from + kBlock <= samples.size(); from += kBlock) {
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    each(from, frame.data());
  }
}

// The median (the upper of the middle two) of a non-empty set of readings.
inline double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace vowelscope::testblocks
