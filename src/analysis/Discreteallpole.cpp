#include "analysis/Discreteallpole.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "analysis/Cholesky.h"
#include "analysis/Complexnumber.h"
#include "analysis/Doublepair.h"
#include "analysis/Lpc.h"

namespace vowelscope {

namespace {
constexpr size_t kRow = DiscreteAllPole::kMostOrder + 1;
constexpr int kPeakGroup = 8;  // peaks whose model the fit sums side by side
constexpr int kPasses = 6;
constexpr double kSettled = 1e-5;
constexpr double kDamping = 0.5;  // half steps: the plain fixed point can overshoot
}  // namespace

bool DiscreteAllPole::Prepare() {
  Release();
  try {
    angle.assign(kMostPeaks, 0.0);
    power.assign(kMostPeaks, 0.0);
    // Padded for a last group of peaks that runs past those held.
    for (std::vector<double>* v : {&byPeakRe, &byPeakIm, &byPowerRe, &byPowerIm})
      v->assign(static_cast<size_t>(kMostPeaks) * kRow + kPeakGroup, 0.0);
    modelRe.assign(kMostPeaks, 0.0);
    modelIm.assign(kMostPeaks, 0.0);
    r.assign(kMostOrder + 1, 0.0);
    a.assign(kMostOrder + 1, 0.0);
    toeplitz.assign(kMostOrder * kMostOrder, 0.0);
    rhs.assign(kMostOrder, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  return true;
}

void DiscreteAllPole::Release() {
  for (std::vector<double>* v :
       {&angle, &power, &byPeakRe, &byPeakIm, &byPowerRe, &byPowerIm, &modelRe, &modelIm, &r, &a, &toeplitz, &rhs})
    *v = {};
  count = 0;
}

bool DiscreteAllPole::Add(double w, double p) {
  if (count >= kMostPeaks || angle.empty()) return false;
  const int m = count++;
  angle[m] = w;
  power[m] = p;
  // e^{-i k w} up to the most order, for every fit to these peaks (a doubtful block has several).
  const ComplexNumber step(std::cos(w), -std::sin(w));
  ComplexNumber z(1.0, 0.0);
  for (size_t k = 0; k < kRow; ++k) {
    byPeakRe[m * kRow + k] = byPowerRe[k * kMostPeaks + m] = z.re;
    byPeakIm[m * kRow + k] = byPowerIm[k * kMostPeaks + m] = z.im;
    z = z * step;
  }
  return true;
}

DiscreteAllPole::Peaks DiscreteAllPole::View() const {
  return {angle.data(), power.data(), byPeakRe.data(), byPeakIm.data(), static_cast<int>(kRow), count};
}

bool DiscreteAllPole::Fit(int p, Use use) {
  const int M = use.end > 0 ? std::min(use.end, count) : count;
  const int first = use.first;
  const int used = M - first;
  if (used <= 0 || p < 1 || p > kMostOrder) return false;
  const double* levels = use.levels ? use.levels : power.data();
  // The autocorrelation of the line spectrum of the peaks: cos(i w) is the real part of the phasors.
  for (int i = 0; i <= p; ++i) {
    double sum = 0.0;
    for (int m = first; m < M; ++m) sum += levels[m] * byPowerRe[i * kMostPeaks + m];
    r[i] = sum / used;
  }
  if (!(r[0] > 0.0)) return false;
  for (int i = p; i >= 0; --i) r[i] /= r[0];
  for (int i = 0; i < p; ++i) {
    for (int k = 0; k < p; ++k) toeplitz[i * p + k] = r[std::abs(i - k)];
  }
  // The matrix stays the same through the passes: factored once.
  if (!CholeskyFactor(p, toeplitz.data())) return false;
  // From linear prediction of the same line spectrum.
  if (!(LevinsonDurbin(r.data(), a.data(), p) > 0.0)) return false;
  double* Are = modelRe.data();
  double* Aim = modelIm.data();
  // Fixed point of the minimum Itakura-Saito distance: sum_k a_k r(i - k) = g^2 h(i), i = 1 .. p, with
  // h(i) the mean of Re(e^{-i i w} / A(w)) over the peaks and g^2 = a' R a; damped steps keep it stable.
  for (int pass = 0; pass < kPasses; ++pass) {
    double gain = 0.0;
    for (int k = 0; k <= p; ++k) {
      double row = a[k] * r[0];
      for (int l = k + 1; l <= p; ++l) row += 2.0 * a[l] * r[l - k];
      gain += a[k] * row;
    }
    // 1 / A(w) at every peak, a group of peaks at a time whose sums over k stay in registers (each in the order
    // of k); the rows are padded for a last group that runs past the peaks.
    for (int m0 = first; m0 < M; m0 += kPeakGroup) {
      double sumRe[kPeakGroup] = {}, sumIm[kPeakGroup] = {};
      for (int k = 0; k <= p; ++k) {
        const double c = a[k];
        const double* re = &byPowerRe[k * kMostPeaks + m0];
        const double* im = &byPowerIm[k * kMostPeaks + m0];
        for (int g = 0; g < kPeakGroup; ++g) {
          sumRe[g] += c * re[g];
          sumIm[g] += c * im[g];
        }
      }
      for (int g = 0; g < kPeakGroup && m0 + g < M; ++g) {
        Are[m0 + g] = sumRe[g];
        Aim[m0 + g] = sumIm[g];
      }
    }
    for (int m = first; m < M; ++m) {
      const double d = Are[m] * Are[m] + Aim[m] * Aim[m];
      if (!(d > 0.0)) return false;
      DivideBoth(Are[m], -Aim[m], d, Are[m], Aim[m]);
    }
    // h summed in registers, each in the order of the peaks, over whole rows of the table (past p unused).
    double h[kRow] = {};
    for (int m = first; m < M; ++m) {
      const double* re = &byPeakRe[m * kRow];
      const double* im = &byPeakIm[m * kRow];
      for (size_t i = 0; i < kRow; ++i) h[i] += re[i] * Are[m] - im[i] * Aim[m];
    }
    for (int i = 0; i < p; ++i) rhs[i] = gain * h[i + 1] / used - r[i + 1];
    CholeskySolve(p, toeplitz.data(), rhs.data());
    double moved = 0.0;
    for (int k = 1; k <= p; ++k) {
      const double updated = a[k] + kDamping * (rhs[k - 1] - a[k]);
      moved = std::max(moved, std::fabs(updated - a[k]));
      a[k] = updated;
    }
    if (moved < kSettled) break;
  }
  return true;
}

}  // namespace vowelscope
