#include "analysis/Recordingband.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
// The rounding of 16-bit samples leaves noise of 1/12 per sample squared; per bin that is the window's
// energy over 12 on average, and the strongest of some sixty bins of it lies about 7 dB above that.
constexpr double kRoundingPower = 1.0 / 12.0;
constexpr double kAboveRounding = 12.0;  // dB: stronger than this over the average is sound
constexpr double kDrop = 30.0;           // dB the band's last harmonics stand above nothing
constexpr double kDropWidth = 250.0;     // Hz: the steepest a converter's filter falls over
constexpr double kBelowDrop = 400.0;     // Hz below that: wide enough to hold a harmonic at any pitch
constexpr double kLowestTop = 2500.0;    // Hz: a band narrower than this is not a voice's recording
constexpr double kSamePlace = 150.0;     // Hz: spectra agree on the drop within this
constexpr double kOwnFilter = 0.87;      // of the highest frequency: from here up the rate's own converter falls
}  // namespace

void RecordingBand::Prepare(double windowEnergy) {
  emptyLevel = windowEnergy * kRoundingPower * std::pow(10.0, kAboveRounding / 10.0);
  strongLevel = emptyLevel * std::pow(10.0, kDrop / 10.0);
  Reset();
}

void RecordingBand::Reset() {
  top = 0.0;
  pendingTop = 0.0;
  seen = 0;
}

void RecordingBand::Learn(const double* power, size_t bins, double binHz) {
  if (!(binHz > 0.0) || bins < 4) return;
  // Where the sound stops: the lowest bin above which nothing is stronger than rounding noise. The bins
  // next to the top frequency are left out (the last converter's own slope).
  const size_t last = bins - 3;
  size_t stop = last;
  while (stop > 0 && power[stop] <= emptyLevel) --stop;
  ++stop;
  const double stopHz = static_cast<double>(stop) * binHz;
  // Sound above the band learnt: the recording holds more than that.
  if (top > 0.0 && stopHz > top + kDropWidth + kSamePlace) {
    double above = 0.0;
    for (size_t k = static_cast<size_t>((top + kDropWidth + kSamePlace) / binHz); k < stop; ++k)
      above = std::max(above, power[k]);
    if (above > strongLevel) Reset();
  }
  if (stop >= last) {
    seen = 0;  // sound up to the top: no drop in this spectrum
    return;
  }
  if (stopHz < kLowestTop + kDropWidth) return;  // next to nothing: no evidence either way
  // A drop, not a slope: the 400 Hz below the drop's width hold a harmonic well above nothing.
  const size_t to = static_cast<size_t>(std::max(0.0, stopHz - kDropWidth) / binHz);
  const size_t from = static_cast<size_t>(std::max(0.0, stopHz - kDropWidth - kBelowDrop) / binHz);
  double below = 0.0;
  for (size_t k = from; k <= to && k < bins; ++k) below = std::max(below, power[k]);
  if (!(below > strongLevel)) return;
  const double dropTop = stopHz - kDropWidth;
  // So near the rate's own top it is this rate's converter, not a narrower band.
  if (dropTop > kOwnFilter * static_cast<double>(bins - 1) * binHz) return;
  if (seen > 0 && std::fabs(dropTop - pendingTop) <= kSamePlace) {
    pendingTop = std::max(pendingTop, dropTop);
    ++seen;
  } else {
    pendingTop = dropTop;
    seen = 1;
  }
  if (seen >= kAgreeing) top = top > 0.0 ? std::max(top, pendingTop) : pendingTop;
}

}  // namespace vowelscope
