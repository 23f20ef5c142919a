#pragma once
// Which multiple of a low pitch a block's harmonics are spaced at. The pitch search reads the period from the
// block's correlation, which cannot tell a voice from one whose harmonics are only every second, third or fifth
// of its own: where F1 rules a voice that the channel has stripped of its first harmonics (a man on a telephone
// line, his F1 at 480 Hz on his fifth harmonic), the correlation at a fifth of his period comes within 10 % of
// the period's, as a higher voice's does at every multiple of its period. The block's spectrum tells them apart:
// a voice's harmonics stand over the spectrum between them wherever it has sound, and a pitch g times the low
// one has nothing between its own harmonics but its window's leakage and noise.
//
// Runs on the capture thread, only on blocks whose search passed over a longer lag, and allocates nothing.

#include "analysis/Harmoniclevels.h"

namespace vowelscope {

class HarmonicSpacing {
 public:
  // Which g from 1 to `most` (at most kMostSpacing) times `lower` (Hz) the block's pitch is, `most` times being
  // the pitch the search took: the largest g such that the harmonics of `lower` that are not multiples of g have,
  // up to `top` Hz, under `share` times the power of the multiples standing over what a pitch g times higher
  // would leave there. The pitch taken also stands where nothing of the low pitch stands under its first harmonic
  // or between its harmonics (why, in the .cpp). 1: the block's pitch is `lower`.
  static int Spacing(const HarmonicLevels& harmonics, double lower, int most, double top, double share);

  static constexpr int kMostSpacing = 6;
};

}  // namespace vowelscope
