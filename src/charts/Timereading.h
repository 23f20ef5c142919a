#pragma once
// What the F0 chart reads out under the mouse: the time of the frame there, the F0 of the nearest
// analysis frame when it was judged voiced, and the formants and level of the 25 ms block holding it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Formantvalue.h"

namespace vowelscope {

class FZeroResult;

struct TimeReading {
  double seconds = 0.0;
  std::optional<double> f0;            // Hz, only for a frame drawn as voiced
  std::optional<FormantValue> block;   // the formant block the frame lies in
};

// `fzero` and `track` may be null (nothing analysed, or the track is being written).
TimeReading ReadingAt(uint64_t frame, double sampleRate, const FZeroResult* fzero,
                      const std::vector<FormantValue>* track);

// "1.234 s  F0 132 Hz  F1 520 Hz  F2 1380 Hz  62 dB", each value left out when it is missing (a block
// of silence has no level).
std::string ReadingText(const TimeReading& reading);

}  // namespace vowelscope
