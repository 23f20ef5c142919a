#include "analysis/Warmroots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "analysis/Doublepair.h"
#include "analysis/Lpc.h"
#include "analysis/Mathutilities.h"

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

template <typename V, int L>
inline __attribute__((always_inline)) void WarmRoots::HornerSideBySide(int p, const double* a, const ComplexNumber* z,
                                                                       int count, int t) {
  // Two vectors of L roots each, from the t-th moving root on.
  constexpr int kSides = L == 1 ? 1 : 2;
  double re[kSides * L], im[kSides * L], first[kSides * L];
  for (int j = 0; j < kSides * L; ++j) {
    const ComplexNumber& root = z[moving[std::min(t + j, count - 1)]];
    re[j] = root.re;
    im[j] = root.im;
    first[j] = a[0];
  }
  V zr[kSides], zi[kSides], fr[kSides], fi[kSides] = {}, dr[kSides] = {}, di[kSides] = {};
  for (int v = 0; v < kSides; ++v) {
    std::memcpy(&zr[v], re + v * L, sizeof(V));
    std::memcpy(&zi[v], im + v * L, sizeof(V));
    std::memcpy(&fr[v], first + v * L, sizeof(V));
  }
  for (int i = 1; i <= p; ++i) {
    const double ai = a[i];
    for (int v = 0; v < kSides; ++v) {
      const V ndr = dr[v] * zr[v] - di[v] * zi[v] + fr[v], ndi = dr[v] * zi[v] + di[v] * zr[v] + fi[v];
      dr[v] = ndr;
      di[v] = ndi;
      const V nfr = fr[v] * zr[v] - fi[v] * zi[v] + ai, nfi = fr[v] * zi[v] + fi[v] * zr[v];
      fr[v] = nfr;
      fi[v] = nfi;
    }
  }
  for (int v = 0; v < kSides; ++v) {
    const size_t at = static_cast<size_t>(t + v * L);
    std::memcpy(&valueRe[at], &fr[v], sizeof(V));
    std::memcpy(&valueIm[at], &fi[v], sizeof(V));
    std::memcpy(&slopeRe[at], &dr[v], sizeof(V));
    std::memcpy(&slopeIm[at], &di[v], sizeof(V));
  }
}

#ifdef VOWELSCOPE_AVX2_PATHS
// Eight roots at a time in AVX2's vectors, without FMA in the target: every value rounded as the plain code does.
__attribute__((target("avx2"))) void WarmRoots::EvaluateQuads(int p, const double* a, const ComplexNumber* z,
                                                              int count, int t) {
  typedef double Quad __attribute__((vector_size(32)));
  HornerSideBySide<Quad, 4>(p, a, z, count, t);
}
#endif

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
    valueRe.assign(n + 7, 0.0);
    valueIm.assign(n + 7, 0.0);
    slopeRe.assign(n + 7, 0.0);
    slopeIm.assign(n + 7, 0.0);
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
  // every step waits on the last, and a pass values up to fourteen roots: so several roots go through the rule side
  // by side, in vectors where there are (each lane rounded as the plain code rounds it). Before its turn nothing
  // moves a root, so each is valued where it stands when its turn comes. A last group of fewer roots repeats its
  // last one; the repeats are written past the count.
#ifdef VOWELSCOPE_AVX2_PATHS
  if (ProcessorHasAvx2()) {
    for (int t = 0; t < count; t += 2 * 4) EvaluateQuads(p, a, z, count, t);
    return;
  }
#endif
#ifdef VOWELSCOPE_DOUBLE_PAIRS
  for (int t = 0; t < count; t += 2 * 2) HornerSideBySide<DoublePair, 2>(p, a, z, count, t);
#else
  for (int t = 0; t < count; ++t) HornerSideBySide<double, 1>(p, a, z, count, t);
#endif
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
