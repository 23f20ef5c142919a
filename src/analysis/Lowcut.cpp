#include "analysis/Lowcut.h"

#include <cmath>

namespace vowelscope {

namespace {
constexpr double kCut = 25.0;        // dB the first harmonic lies below the strongest of the next four
constexpr double kOctave = 2.0;      // two resonances this close at the bottom: one may be the edge
constexpr double kBroad = 150.0;     // Hz: broader than F1 and F2 of a vowel usually are
constexpr double kBroader = 2.0;     // and this many times the other's width
}  // namespace

void LowCut::Learn(double firstHarmonic, double strongestAbove) {
  const double toDb = 10.0 / std::log(10.0);
  cut = toDb * (strongestAbove - firstHarmonic) > kCut;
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
