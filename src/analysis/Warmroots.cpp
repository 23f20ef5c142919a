#include "analysis/Warmroots.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "analysis/Doublepair.h"
#include "analysis/Lpc.h"

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSettled = 1e-10;  // the step at which FindRoots, too, calls a root found
constexpr int kWarmPasses = 12;
constexpr int kColdPasses = 40;

// The largest square whose root is within kSettled: |w| <= kSettled exactly when |w|^2 is within it (the
// square root is monotonic and correctly rounded), and the comparison spares the root search a square root
// per step, which takes the division unit the step's quotients wait for.
double SettledSquare() {
  double t = kSettled * kSettled;
  while (std::sqrt(t) > kSettled) t = std::nextafter(t, 0.0);
  while (std::sqrt(std::nextafter(t, 1.0)) <= kSettled) t = std::nextafter(t, 1.0);
  return t;
}

const double kSettledSquare = SettledSquare();
}  // namespace

bool WarmRoots::Prepare(int maxOrder) {
  Release();
  if (maxOrder < 1) return false;
  try {
    const size_t n = static_cast<size_t>(maxOrder);
    previous.assign((n + 1) * n, {});
    known.assign(n + 1, 0);
    guesses.assign(n, {});
    settled.assign(n, 0);
    moving.assign(n, 0);
    valueRe.assign(n + 3, 0.0);
    valueIm.assign(n + 3, 0.0);
    slopeRe.assign(n + 3, 0.0);
    slopeIm.assign(n + 3, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  capacity = maxOrder;
  return true;
}

void WarmRoots::Release() {
  previous = {};
  known = {};
  guesses = {};
  settled = {};
  moving = {};
  valueRe = {};
  valueIm = {};
  slopeRe = {};
  slopeIm = {};
  capacity = 0;
}

void WarmRoots::Evaluate(int p, const double* a, const ComplexNumber* z, int count) {
  // The polynomial and its derivative by Horner's rule at each moving root. Each root's rule is a chain in which
  // every step waits on the last, and a pass values up to fourteen roots: so four roots go through the rule side
  // by side, two to a pair of doubles where there are pairs (each lane rounded as the plain code rounds it). Before
  // its turn nothing moves a root, so each is valued where it stands when its turn comes.
  constexpr int kSide = 4;
  for (int t = 0; t < count; t += kSide) {
    // A last group of fewer roots repeats its last one; the repeats are written past the count.
    int at[kSide];
    for (int g = 0; g < kSide; ++g) at[g] = moving[std::min(t + g, count - 1)];
#ifdef VOWELSCOPE_DOUBLE_PAIRS
    const DoublePair zr0 = {z[at[0]].re, z[at[1]].re}, zi0 = {z[at[0]].im, z[at[1]].im};
    const DoublePair zr1 = {z[at[2]].re, z[at[3]].re}, zi1 = {z[at[2]].im, z[at[3]].im};
    DoublePair fr0 = {a[0], a[0]}, fi0 = {0.0, 0.0}, dr0 = {0.0, 0.0}, di0 = {0.0, 0.0};
    DoublePair fr1 = fr0, fi1 = fi0, dr1 = dr0, di1 = di0;
    for (int i = 1; i <= p; ++i) {
      const double ai = a[i];
      const DoublePair ndr0 = dr0 * zr0 - di0 * zi0 + fr0, ndi0 = dr0 * zi0 + di0 * zr0 + fi0;
      const DoublePair ndr1 = dr1 * zr1 - di1 * zi1 + fr1, ndi1 = dr1 * zi1 + di1 * zr1 + fi1;
      dr0 = ndr0;
      di0 = ndi0;
      dr1 = ndr1;
      di1 = ndi1;
      const DoublePair nfr0 = fr0 * zr0 - fi0 * zi0 + ai, nfi0 = fr0 * zi0 + fi0 * zr0;
      const DoublePair nfr1 = fr1 * zr1 - fi1 * zi1 + ai, nfi1 = fr1 * zi1 + fi1 * zr1;
      fr0 = nfr0;
      fi0 = nfi0;
      fr1 = nfr1;
      fi1 = nfi1;
    }
    StorePair(&valueRe[t], fr0);
    StorePair(&valueIm[t], fi0);
    StorePair(&slopeRe[t], dr0);
    StorePair(&slopeIm[t], di0);
    StorePair(&valueRe[t + 2], fr1);
    StorePair(&valueIm[t + 2], fi1);
    StorePair(&slopeRe[t + 2], dr1);
    StorePair(&slopeIm[t + 2], di1);
#else
    for (int g = 0; g < kSide; ++g) {
      const double zr = z[at[g]].re, zi = z[at[g]].im;
      double fr = a[0], fi = 0.0, dr = 0.0, di = 0.0;
      for (int i = 1; i <= p; ++i) {
        const double ndr = dr * zr - di * zi + fr, ndi = dr * zi + di * zr + fi;
        dr = ndr;
        di = ndi;
        const double nfr = fr * zr - fi * zi + a[i], nfi = fr * zi + fi * zr;
        fr = nfr;
        fi = nfi;
      }
      valueRe[t + g] = fr;
      valueIm[t + g] = fi;
      slopeRe[t + g] = dr;
      slopeIm[t + g] = di;
    }
#endif
  }
}

bool WarmRoots::Iterate(int p, const double* a, ComplexNumber* z, int passes) {
  std::fill(settled.begin(), settled.begin() + p, 0);
  for (int pass = 1; pass <= passes; ++pass) {
    bool moved = false;
    // The roots this pass moves are those not settled yet: a root settles only at its own turn.
    int count = 0;
    for (int k = 0; k < p; ++k) {
      if (!settled[k]) moving[count++] = k;
    }
    Evaluate(p, a, z, count);
    // Each root in turn, with the others as they stand now (Gauss-Seidel): the newest values pull.
    for (int t = 0; t < count; ++t) {
      const int k = moving[t];
      const double zr = z[k].re, zi = z[k].im;
      const double fr = valueRe[t], fi = valueIm[t], dr = slopeRe[t], di = slopeIm[t];
      // The pull of the other roots: the sum of 1 / (z - z_j), its real and imaginary parts side by side where
      // there are pairs (the imaginary part is added negated, which is its subtraction to the last bit).
#ifdef VOWELSCOPE_DOUBLE_PAIRS
      const DoublePair here = {zr, zi}, conjugate = {1.0, -1.0};
      DoublePair sum = {0.0, 0.0};
      auto pull = [&](int j) {
        const DoublePair x = here - DoublePair{z[j].re, z[j].im};
        const double m = x[0] * x[0] + x[1] * x[1];
        if (m == 0.0) return false;  // two roots on one point: no step is defined
        sum += x / m * conjugate;
        return true;
      };
#else
      double sr = 0.0, si = 0.0;
      auto pull = [&](int j) {
        const double xr = zr - z[j].re, xi = zi - z[j].im;
        const double m = xr * xr + xi * xi;
        if (m == 0.0) return false;  // two roots on one point: no step is defined
        sr += xr / m;
        si -= xi / m;
        return true;
      };
#endif
      // In order of j, the root itself left out.
      for (int j = 0; j < k; ++j) {
        if (!pull(j)) return false;
      }
      for (int j = k + 1; j < p; ++j) {
        if (!pull(j)) return false;
      }
#ifdef VOWELSCOPE_DOUBLE_PAIRS
      const double sr = sum[0], si = sum[1];
#endif
      // Newton's ratio f / f', then the step w = N / (1 - N S).
      const double dm = dr * dr + di * di;
      if (dm == 0.0) return false;
      const double nr = (fr * dr + fi * di) / dm, ni = (fi * dr - fr * di) / dm;
      const double er = 1.0 - (nr * sr - ni * si), ei = -(nr * si + ni * sr);
      const double em = er * er + ei * ei;
      if (em == 0.0) return false;
      const double wr = (nr * er + ni * ei) / em, wi = (ni * er - nr * ei) / em;
      if (!std::isfinite(wr) || !std::isfinite(wi)) return false;
      z[k] = ComplexNumber(zr - wr, zi - wi);
      if (wr * wr + wi * wi <= kSettledSquare) {
        settled[k] = 1;
      } else {
        moved = true;
      }
    }
    if (!moved) {
      lastPasses = pass;
      return true;
    }
  }
  lastPasses = passes;
  return false;
}

bool WarmRoots::Find(int p, const double* a, ComplexNumber* roots) {
  lastPasses = 0;
  lastFellBack = false;
  if (p < 1 || p > capacity || std::fabs(a[0]) < 1e-10 || a[p] == 0.0) {
    // Roots at 0 and degenerate polynomials: the standard search handles them as it always has.
    if (p >= 1 && p <= capacity) known[p] = 0;
    lastFellBack = true;
    return p >= 1 && p <= capacity && FindRoots(p, a, guesses.data(), roots);
  }
  ComplexNumber* last = &previous[static_cast<size_t>(p) * capacity];
  bool found = false;
  if (known[p]) {
    std::copy(last, last + p, roots);
    found = Iterate(p, a, roots, kWarmPasses);
  }
  if (!found) {
    // A circle of the roots' geometric mean radius (|a[p] / a[0]| is the product of their moduli),
    // turned off the real axis so that no start is its neighbour's conjugate.
    const double radius = std::clamp(std::pow(std::fabs(a[p] / a[0]), 1.0 / p), 0.5, 1.2);
    const double step = 2.0 * kPi / p;
    for (int k = 0; k < p; ++k) {
      const double theta = step * k + step * 0.25;
      roots[k] = ComplexNumber(radius * std::cos(theta), radius * std::sin(theta));
    }
    found = Iterate(p, a, roots, kColdPasses);
  }
  if (!found) {
    lastFellBack = true;
    found = FindRoots(p, a, guesses.data(), roots);
  }
  known[p] = found;
  if (found) std::copy(roots, roots + p, last);
  return found;
}

}  // namespace vowelscope
