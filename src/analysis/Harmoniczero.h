#pragma once
// A zero below a high voice's F1, and F1 read from the model of the harmonics that has it.
//
// The harmonic fit is all poles, and a tract is not always: where formants add side by side with alternating
// signs, or a nasal or subglottal branch couples in, the branches cancel somewhere, and where that lies below F1
// (the F1 and F2 branches of an /a/, nearly as strong, cancel at the lowest frequencies or between the first
// harmonics) the spectrum holds a trough no pole pair makes. The all-pole model, to fall into it, steepens F1's
// lower flank by moving F1 up and away from it: a woman's /a/ at 225 Hz through a parallel tract read F1 a tenth
// high. A man's harmonics are dense enough to show F1's peak themselves (HarmonicPeak); a woman's lie too far
// apart, but the trough shows as a harmonic below F1 lying far under the fit (more than 9 dB: through a cascade,
// which has no zero, a glottal source's smooth hump kept the harmonics below F1 within about 8 dB of it in all but
// a few blocks).
// There the levels are fitted again with one zero pair within half a harmonic either side of that harmonic (seven
// places, three depths): the levels divided by the zero's power gain and the all-pole fit made to what is left.
// The pole-zero model that fits best is taken where it fits the levels clearly better than the all-pole one did,
// and F1 is read from its poles, if it stays above the zero and within 15 % of the all-pole F1 (a zero on a
// telephone line's cut can otherwise leave a pole on the first harmonic that the division lifted).
//
// The fit is judged on the log levels: the spread of the log ratios of the levels to the model, which no gain
// changes. A harmonic's depth under the fit is its log ratio less their mean.
//
// Functions of the caller's arrays; nothing is allocated, and it runs on the capture thread.

#include <numbers>

#include "analysis/Discreteallpole.h"

namespace vowelscope {

class HarmonicZero {
 public:
  // The block's harmonic peaks as the fit holds them (see DiscreteAllPole::Peaks).
  using Peaks = DiscreteAllPole::Peaks;
  // A zero pair: its angle (radians per sample) and radius.
  struct Zero {
    double angle = 0.0;
    double radius = 0.0;
  };

  // dB a harmonic below F1 must lie under the all-pole fit for a zero to be looked for.
  static constexpr double kNotch = 9.0;
  // The pole-zero model's misfit must be under this share of the all-pole one's.
  static constexpr double kBetter = 0.7;
  // The most F1 moves, as a share of the all-pole F1.
  static constexpr double kMostMove = 0.15;
  // The most peaks the functions take.
  static constexpr int kMostPeaks = DiscreteAllPole::kMostPeaks;
  // The places tried for the zero, spread over one harmonic spacing about the notched harmonic, and its radii.
  static constexpr int kPlaces = 7;
  static constexpr double kRadii[] = {0.98, 0.99, 0.995};

  // The peak below `f1` (radians per sample) lying deepest under the model 1 / A (order p), if more than kNotch
  // dB under it; -1 if none.
  static int Notch(const Peaks& peaks, const double* a, int p, double f1);
  // The spread of the log ratios of the levels to the model 1 / A (order p).
  static double Misfit(const Peaks& peaks, const double* a, int p);
  // |B(w)|^2 of the zero pair at angle w.
  static double Gain(double w, Zero zero);
  // The levels divided by the zero's power gain, into `divided` (one for each peak); the peaks' own stay as they
  // are (divided and multiplied back, they would not come back bit for bit).
  static void Divide(const Peaks& peaks, Zero zero, double* divided);
  // Whether the pole-zero model's F1 `f1` (Hz) may stand for the all-pole fit's `allPoleF1` with F2 `f2`.
  static bool Takes(double f1, double allPoleF1, double f2, Zero zero, double sampleRate, double pitch);

  // The zero pair about the `notch`-th peak whose pole-zero model fits the levels best, and its misfit: each
  // candidate divides the levels by its gain and calls `refit(divided)` (the all-pole fit of order p to those
  // levels in place of the peaks' own, returning its coefficients, or null where it fails).
  template <class Refit>
  static Zero Best(const Peaks& peaks, double pitch, double sampleRate, int notch, int p, Refit&& refit,
                   double& misfit);
};

template <class Refit>
HarmonicZero::Zero HarmonicZero::Best(const Peaks& peaks, double pitch, double sampleRate, int notch, int p,
                                      Refit&& refit, double& misfit) {
  Zero best;
  misfit = 1e300;
  if (peaks.count > kMostPeaks) return best;
  double divided[kMostPeaks];
  Peaks withZero = peaks;  // the levels the pole-zero model is judged on
  withZero.power = divided;
  const double hertz = 2.0 * std::numbers::pi / sampleRate;  // radians per sample per Hz
  for (int i = 0; i < kPlaces; ++i) {
    const double hz = (notch + 0.5 + static_cast<double>(i) / (kPlaces - 1)) * pitch;
    for (const double radius : kRadii) {
      const Zero zero{hz * hertz, radius};
      Divide(peaks, zero, divided);
      const double* a = refit(divided);
      const double fits = a ? Misfit(withZero, a, p) : 1e300;
      if (fits < misfit) {
        misfit = fits;
        best = zero;
      }
    }
  }
  return best;
}

}  // namespace vowelscope
