#include "analysis/Harmonicpeak.h"

#include <cmath>

namespace vowelscope {

namespace {
constexpr double kClearPeak = 3.0;      // dB both neighbours lie under a peak the parabola may be read on
constexpr double kContradiction = 0.25; // of the spacing the answer's F1 lies beyond the harmonic, on the far side
}  // namespace

double HarmonicPeak::Place(const HarmonicLevels& levels, double pitch, double fall, double f1) {
  if (!(pitch > 0.0) || !(f1 > 0.0)) return f1;
  const double toDb = 10.0 / std::log(10.0);
  auto level = [&](int k) { return toDb * levels.Level(k * pitch, pitch); };
  int k = static_cast<int>(std::lround(f1 / pitch));
  if (k < kLowest - 1) return f1;
  double below = level(k - 1), at = level(k), above = level(k + 1);
  // The answer's F1 may lie a harmonic off the peak it misplaces: step once towards the stronger neighbour.
  if (below > at) {
    --k;
    above = at;
    at = below;
    below = level(k - 1);
  } else if (above > at) {
    ++k;
    below = at;
    at = above;
    above = level(k + 1);
  }
  if (k < kLowest) return f1;
  below += fall * std::log2((k - 1.0) / k);
  above += fall * std::log2((k + 1.0) / k);
  if (!(at > below + kClearPeak && at > above + kClearPeak)) return f1;
  const double peak = pitch * (k + 0.5 * (below - above) / (below - 2.0 * at + above));
  const double harmonic = k * pitch;
  // Both on the same side of the harmonic (or the answer near it): the model and the levels agree.
  if ((f1 - harmonic) * (peak - harmonic) > 0.0 || std::fabs(f1 - peak) <= kContradiction * pitch) return f1;
  return peak;
}

}  // namespace vowelscope
