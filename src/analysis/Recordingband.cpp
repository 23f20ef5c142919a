#include "analysis/Recordingband.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
// The rounding of 16-bit samples leaves noise of 1/12 per sample squared; per bin that is the window's
// energy over 12 on average, and the strongest of some sixty bins of it lies about 7 dB above that.
constexpr double kRoundingPower = 1.0 / 12.0;
constexpr double kAboveRounding = 12.0;  // dB: stronger than this over the average is sound
// A converter that dithers, or noise added after it, lays a floor above that; it is read as the mean of the
// bins at the rate's top, where no narrower band reaches. The strongest of some sixty bins of noise lies
// about 7 dB above their mean; a voice's harmonics there raise the mean toward their peaks.
constexpr double kFloorFrom = 0.9;       // of the highest frequency
constexpr double kAboveFloor = 15.0;     // dB: stronger than this over the floor's mean is sound
constexpr double kRisen = 10.0;          // dB the floor rises by when sound returns above the band
constexpr double kDrop = 30.0;           // dB the band's last harmonics stand above nothing
constexpr double kDropWidth = 250.0;     // Hz: the steepest a converter's filter falls over
constexpr double kBelowDrop = 400.0;     // Hz below that: wide enough to hold a harmonic at any pitch
constexpr double kLowestTop = 2500.0;    // Hz: a band narrower than this is not a voice's recording
constexpr double kSamePlace = 150.0;     // Hz: spectra agree on the drop within this
constexpr double kOwnFilter = 0.87;      // of the highest frequency: from here up the rate's own converter falls
}  // namespace

void RecordingBand::Prepare(double windowEnergy) {
  roundingLevel = windowEnergy * kRoundingPower * std::pow(10.0, kAboveRounding / 10.0);
  aboveFloor = std::pow(10.0, kAboveFloor / 10.0);
  dropDepth = std::pow(10.0, kDrop / 10.0);
  risen = std::pow(10.0, kRisen / 10.0);
  Reset();
}

void RecordingBand::Reset() {
  top = 0.0;
  learntFloor = 0.0;
  pendingTop = 0.0;
  seen = 0;
}

void RecordingBand::Learn(const double* power, size_t bins, double binHz) {
  if (!(binHz > 0.0) || bins < 8) return;
  // What is nothing in this spectrum: the samples' rounding noise, or the floor at the rate's top when
  // that lies higher. The bins next to the top frequency are left out (the last converter's own slope).
  const size_t last = bins - 3;
  const size_t floorFrom = std::min(last - 1, static_cast<size_t>(kFloorFrom * static_cast<double>(bins - 1)));
  double floor = 0.0;
  for (size_t k = floorFrom; k < last; ++k) floor += power[k];
  floor /= static_cast<double>(last - floorFrom);
  const double emptyLevel = std::max(roundingLevel, floor * aboveFloor);
  const double strongLevel = emptyLevel * dropDepth;
  // Where the sound stops: the lowest bin above which nothing is stronger than that.
  size_t stop = last;
  while (stop > 0 && power[stop] <= emptyLevel) --stop;
  ++stop;
  const double stopHz = static_cast<double>(stop) * binHz;
  // Sound above the band learnt, judged against what the band left there: the floor at the rate's top
  // risen well above it (a breathy voice's noise), or a harmonic standing clear of it.
  if (top > 0.0) {
    const double learntEmpty = std::max(roundingLevel, learntFloor * aboveFloor);
    bool above = floor > learntFloor * risen;
    for (size_t k = static_cast<size_t>((top + kDropWidth + kSamePlace) / binHz); k < last && !above; ++k)
      above = power[k] > learntEmpty * dropDepth;
    if (above) Reset();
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
  if (seen >= kAgreeing) {
    if (!(top > 0.0)) learntFloor = floor;
    top = std::max(top, pendingTop);
  }
}

}  // namespace vowelscope
