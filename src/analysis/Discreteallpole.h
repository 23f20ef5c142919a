#pragma once
// The all-pole model of a periodic frame's envelope fitted to its harmonics alone.
//
// A periodic sound says nothing about its envelope between its harmonics, and linear prediction, which fits the
// whole short-time spectrum, lays its poles on single harmonics once they lie 200 Hz or more apart. Discrete
// all-pole modelling fits the model only to the spectrum at the harmonics, by minimising the Itakura-Saito
// distance between the model and those samples: a fixed-point iteration started from linear prediction of the
// same line spectrum, in which every step solves one Toeplitz system whose matrix stays the same, so it is
// factored once; the steps are damped to half steps (the plain fixed point can overshoot), and six of them
// settle it as far as the formants can tell.
//
// A block's peaks are given once (Clear, Add), and every fit of that block (another order, the peaks from the
// second on or below some top, the levels changed) reuses their phasors, kept twice over: by peak, for the
// sums over the powers of e^{-iw}, and by power, for the sums over the peaks, so that either way the inner loops
// run over independent values. Prepare allocates; nothing else does, and the fits run on the capture thread.

#include <vector>

namespace vowelscope {

class DiscreteAllPole {
 public:
  static constexpr int kMostPeaks = 64;
  static constexpr int kMostOrder = 11;

  // The block's peaks as the fit holds them: angle (radians per sample) and power of each, and e^{-ikw} of each
  // peak in rows of `row` values (k = 0 .. kMostOrder).
  struct Peaks {
    const double* angle;
    const double* power;
    const double* phasorRe;
    const double* phasorIm;
    int row;
    int count;
  };
  // Which peaks a fit uses, at what levels: from `first` up to, not including, `end` (all where 0), with
  // `levels` in place of their own powers where given (one for every peak held, the first peak's first).
  struct Use {
    int first = 0;
    int end = 0;
    const double* levels = nullptr;
  };

  // Allocates the tables; false, with nothing allocated, when that fails.
  bool Prepare();
  void Release();

  // Starts a block's peaks.
  void Clear() { count = 0; }
  // Adds the next harmonic's peak at `angle` radians per sample with `power`; false, adding nothing, when
  // kMostPeaks are held already.
  bool Add(double angle, double power);
  int Count() const { return count; }
  const double* Powers() const { return power.data(); }
  Peaks View() const;

  // The fit of order p (at most kMostOrder) to the peaks `use` names; false where it fails (too few peaks, no
  // power, a system that is not positive definite, a model with a zero at a peak).
  bool Fit(int p, Use use);
  bool Fit(int p) { return Fit(p, Use{}); }
  // The last fit's A(z) = 1 + a[1] z^-1 + ... + a[p] z^-p: a[0 .. p].
  const double* Coefficients() const { return a.data(); }

 private:
  int count = 0;
  std::vector<double> angle, power;    // of each peak: radians per sample, power
  std::vector<double> byPeakRe, byPeakIm;    // e^{-i k w_m}, k = 0 .. kMostOrder, row m per peak
  std::vector<double> byPowerRe, byPowerIm;  // the same, row k per power of e^{-i w}
  std::vector<double> modelRe, modelIm;      // A(w_m), then 1 / A(w_m)
  std::vector<double> r, a, toeplitz, rhs;
};

}  // namespace vowelscope
