#pragma once
// Takes DC and rumble out of the sound before its pitch is looked for. Low-frequency content (a DC
// offset, a converter's drift, traffic or handling rumble) raises the level of a quiet stretch above the
// gate and makes the shortest lags correlate highly, which is what drew confident dots at the top of
// the range where nobody spoke. A second-order Butterworth high-pass at 50 Hz removes it and leaves a
// man's lowest voice (its fundamental a few dB down, its harmonics untouched: the normalised correlation
// does not care). Causal, so the live pitch runs it block by block; its phase shift is a few
// milliseconds at the fundamental, less than one F0 frame.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/Soundstream.h"

namespace vowelscope {

class HighPassFilter {
 public:
  static constexpr double kCutoff = 50.0;  // Hz

  explicit HighPassFilter(double sampleRate, double cutoff = kCutoff);
  void Reset() { x1 = x2 = y1 = y2 = 0.0; }
  // As if `x` had always been the input: a sound that starts on an offset does not start with a step.
  void Prime(double x) {
    x1 = x2 = x;
    y1 = y2 = 0.0;
  }
  double Process(double x) {
    const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
  // The output as a 16-bit sample: limited to the range and rounded half away from zero (as std::round,
  // without its library call), as both the whole-take and the live F0 read it. The half takes the
  // output's sign rather than a branch on it, which noise would mispredict at every other sample.
  int16_t Process16(double x) {
    const double y = std::clamp(Process(x), -32768.0, 32767.0);
    return static_cast<int16_t>(y + std::copysign(0.5, y));
  }

 private:
  double b0 = 1.0, b1 = 0.0, a1 = 0.0, a2 = 0.0;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// A read-only view of a mono 16-bit or 32-bit float stream through the high-pass, in the source's own
// format (16-bit samples rounded and limited to the 16-bit range, so that the F0 analysis keeps its exact
// integer sums). A seek restarts the filter a little before the target (50 ms, many times its settling
// time), so every position reads the same whatever was read before; at the start of the source the
// filter takes the first sample as what came before. Reading moves the source's position.
class HighPassStream : public SoundStream {
 public:
  explicit HighPassStream(SoundStream& source);

  // False for a source this view cannot filter (not mono 16-bit integer or 32-bit float).
  bool IsUsable() const { return usable; }

  bool Read(void* buffer, unsigned frames, int* framesRead) override;
  bool Write(const void*, unsigned, int*) override { return false; }
  bool Seek(int offset, int origin) override;
  unsigned Tell() override { return position; }

 private:
  bool ReadSource(unsigned frames, unsigned& got);

  SoundStream& source;
  HighPassFilter filter;
  bool usable = false;
  bool isFloat = false;
  uint32_t position = 0;
  std::vector<int16_t> scratch16;
  std::vector<float> scratchFloat;
};

}  // namespace vowelscope
