#include "analysis/Lowcut.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
constexpr double kCut = 25.0;        // dB the first harmonic lies below the strongest of the next four
constexpr double kOctave = 2.0;      // two resonances this close at the bottom: one may be the edge
constexpr double kBroad = 150.0;     // Hz: broader than F1 and F2 of a vowel usually are
constexpr double kBroader = 2.0;     // and this many times the other's width
// dB the harmonics between the real ones of a sub-harmonic pitch lie under the line joining those, on
// average: a voice's own stay within some 5 dB of it, a sub-harmonic pitch's lie 11 to 22 dB under.
constexpr double kTrough = 8.0;
// Pitches down to a quarter of the voice's are told: the full search may take four times the period (in a room,
// whose reverberation lowers the correlation at the period, a child's /e/ at 400 Hz was read at 101 Hz).
constexpr int kWidest = 4;
}  // namespace

bool LowCut::SubHarmonic(const double* harmonicLevels, int count, int divisor) {
  // From the divisor-th harmonic on (the first ones are what the cut takes off).
  double under = 0.0;
  int between = 0;
  for (int real = divisor; real + divisor <= count; real += divisor) {
    const double from = harmonicLevels[real - 1], to = harmonicLevels[real + divisor - 1];
    for (int i = 1; i < divisor; ++i, ++between)
      under += from + (to - from) * i / divisor - harmonicLevels[real + i - 1];
  }
  const double toDb = 10.0 / std::log(10.0);
  return between > 0 && toDb * under / between > kTrough;
}

void LowCut::Learn(const double* harmonicLevels, int count) {
  if (count < 6) return;
  for (int divisor = 2; divisor <= kWidest; ++divisor)
    if (SubHarmonic(harmonicLevels, count, divisor)) return;
  double strongest = harmonicLevels[2];
  for (int k = 4; k <= 6; ++k) strongest = std::max(strongest, harmonicLevels[k - 1]);
  const double toDb = 10.0 / std::log(10.0);
  cut = toDb * (strongest - harmonicLevels[0]) > kCut;
}

void LowCut::DropEdge(double* frequencies, double* bandwidths, int count) {
  if (count < 2 || !(frequencies[0] > 0.0 && frequencies[1] > 0.0) || frequencies[1] > kOctave * frequencies[0])
    return;
  const int broad = bandwidths[0] > bandwidths[1] ? 0 : 1;
  if (!(bandwidths[broad] > kBroad && bandwidths[broad] > kBroader * bandwidths[1 - broad])) return;
  for (int i = broad; i + 1 < count; ++i) {
    frequencies[i] = frequencies[i + 1];
    bandwidths[i] = bandwidths[i + 1];
  }
  frequencies[count - 1] = bandwidths[count - 1] = 0.0;
}

}  // namespace vowelscope
