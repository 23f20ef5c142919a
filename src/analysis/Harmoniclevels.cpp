#include "analysis/Harmoniclevels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Complexnumber.h"

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kMostCorrection = 10.0;  // dB: blocks whose resonances move H1 - H2 more are not used
}  // namespace

double HarmonicLevels::SourceSlope(double pitch, const double* frequencies, const double* bandwidths, int count,
                                   int harmonic, bool sourceFree) const {
  // H1 - H2 of the block, less what its resonances (unit gain at 0 Hz, as a cascade has) give the two
  // harmonics: what is left is the source's slope over that octave.
  const double toDb = 10.0 / std::log(10.0);
  const double low = harmonic * pitch;
  const double slope = toDb * (Level(low, pitch) - Level(2.0 * low, pitch));
  const ComplexNumber z1(std::cos(2.0 * kPi * low / sampleRate), std::sin(2.0 * kPi * low / sampleRate));
  const ComplexNumber z2 = z1 * z1;
  double correction = 0.0;
  for (int i = 0; i < std::min(count, 4) && frequencies[i] > 0.0; ++i) {
    const double radius = std::exp(-kPi * bandwidths[i] / sampleRate), angle = 2.0 * kPi * frequencies[i] / sampleRate;
    const ComplexNumber pole(radius * std::cos(angle), radius * std::sin(angle));
    const ComplexNumber one(1.0, 0.0);
    // |(1 - p)(1 - conj p)|^2 / |(z - p)(z - conj p)|^2, in dB, at each harmonic.
    auto gainDb = [&](const ComplexNumber& z) {
      const ComplexNumber dc = (one - pole) * (one - ComplexNumber(pole.re, -pole.im));
      const ComplexNumber at = (z - pole) * (z - ComplexNumber(pole.re, -pole.im));
      return toDb * std::log((dc.re * dc.re + dc.im * dc.im) / (at.re * at.re + at.im * at.im));
    };
    correction += gainDb(z1) - gainDb(z2);
  }
  // A resonance on H1 or H2 lifts it by more than its estimate can be trusted for: such a block says
  // little about the source. Not so the closed phase's resonances, read without the source: what they give
  // the two harmonics is known as well as they are, however much that is.
  if (!(std::fabs(correction) <= kMostCorrection) && !(sourceFree && std::isfinite(correction))) return std::nan("");
  return slope - correction;
}

}  // namespace vowelscope
