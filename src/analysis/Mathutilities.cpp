#include "analysis/Mathutilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/Doublepair.h"
#include "sound/Soundformat.h"

#ifdef VOWELSCOPE_AVX2_PATHS
#include <immintrin.h>
#endif

namespace vowelscope {

double Round(double x) { return std::floor(x + 0.5); }

double DotProduct(const double* x, const double* y, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += x[k] * y[k];
  return sum;
}

namespace {

// FastDotProduct's sum from k on, its four partial sums so far given: blocks of four up to n, then the
// single values (the paired sums finish theirs here, so both add exactly alike).
double FinishFastSum(const double* x, const double* y, int n, int k, double s0, double s1, double s2, double s3) {
  for (; k + 4 <= n; k += 4) {
    s0 += x[k] * y[k];
    s1 += x[k + 1] * y[k + 1];
    s2 += x[k + 2] * y[k + 2];
    s3 += x[k + 3] * y[k + 3];
  }
  for (; k < n; ++k) s0 += x[k] * y[k];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

double FastDotProduct(const double* x, const double* y, int n) {
  return FinishFastSum(x, y, n, 0, 0.0, 0.0, 0.0, 0.0);
}

#ifdef VOWELSCOPE_DOUBLE_PAIRS

void FastDotProductPair(const double* x, const double* y, int ny, const double* z, int nz, double& xy, double& xz) {
  // s0 and s1 of each sum in one pair, s2 and s3 in another: four chains of additions in flight instead of
  // two (the compiler pairs them so for one sum, not for two in one loop).
  DoublePair a01 = {0.0, 0.0}, a23 = {0.0, 0.0}, b01 = {0.0, 0.0}, b23 = {0.0, 0.0};
  const int common = std::min(ny, nz);
  int k = 0;
  for (; k + 4 <= common; k += 4) {
    const DoublePair x01 = LoadPair(x + k), x23 = LoadPair(x + k + 2);
    a01 += x01 * LoadPair(y + k);
    a23 += x23 * LoadPair(y + k + 2);
    b01 += x01 * LoadPair(z + k);
    b23 += x23 * LoadPair(z + k + 2);
  }
  xy = FinishFastSum(x, y, ny, k, a01[0], a01[1], a23[0], a23[1]);
  xz = FinishFastSum(x, z, nz, k, b01[0], b01[1], b23[0], b23[1]);
}

#else

void FastDotProductPair(const double* x, const double* y, int ny, const double* z, int nz, double& xy, double& xz) {
  xy = FinishFastSum(x, y, ny, 0, 0.0, 0.0, 0.0, 0.0);
  xz = FinishFastSum(x, z, nz, 0, 0.0, 0.0, 0.0, 0.0);
}

#endif

#ifdef VOWELSCOPE_AVX2_PATHS

namespace {

// The blocks of four of FastDotProduct(x, x + lag + i, n - lag - i), i = 0 .. 3, that all four sums have: each
// lag's s0 .. s3 are the four lanes of one vector (into parts[i]), so every lag adds exactly as alone, and the
// frame's values are loaded once for the four. Returns where the blocks end. Without FMA in its target, so that
// the multiply and add are rounded as in FinishFastSum; and no call within, so that the compiler clears the
// vectors' upper halves on the way out (left set, they slow the plain code that follows).
__attribute__((target("avx2"))) int FourLagBlocks(const double* x, int n, int lag, double (*parts)[4]) {
  __m256d s[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
  const int shortest = n - lag - 3;
  int k = 0;
  for (; k + 4 <= shortest; k += 4) {
    const __m256d v = _mm256_loadu_pd(x + k);
    for (int i = 0; i < 4; ++i) s[i] = _mm256_add_pd(s[i], _mm256_mul_pd(v, _mm256_loadu_pd(x + lag + i + k)));
  }
  for (int i = 0; i < 4; ++i) _mm256_storeu_pd(parts[i], s[i]);
  return k;
}

}  // namespace

#endif

void FastLagProducts(const double* x, int n, int from, int to, double* out) {
  int lag = from;
#ifdef VOWELSCOPE_AVX2_PATHS
  if (ProcessorHasAvx2()) {
    for (; lag + 3 <= to; lag += 4) {
      double parts[4][4];
      const int k = FourLagBlocks(x, n, lag, parts);
      for (int i = 0; i < 4; ++i) {
        const double* s = parts[i];
        out[lag + i] = FinishFastSum(x, x + lag + i, n - lag - i, k, s[0], s[1], s[2], s[3]);
      }
    }
  }
#endif
  for (; lag + 1 <= to; lag += 2) FastDotProductPair(x, x + lag, n - lag, x + lag + 1, n - lag - 1, out[lag], out[lag + 1]);
  if (lag == to) out[lag] = FastDotProduct(x, x + lag, n - lag);
}

bool ProcessorHasAvx2() {
#ifdef VOWELSCOPE_AVX2_PATHS
  // Asked at the first call rather than resolved by the loader: a resolver run while the program is being
  // relocated comes before any sanitizer's runtime is ready and crashes it.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

unsigned SecondsToFramesClamped(const SoundFormat& format, double seconds) {
  const double frames = static_cast<double>(format.GetSampleRate()) * seconds;
  if (!(frames > 0.0)) return 0;
  if (frames >= static_cast<double>(std::numeric_limits<unsigned>::max())) return std::numeric_limits<unsigned>::max();
  return format.SecondsToFrames(seconds);
}

void BitReversedOrder(size_t* order, size_t n) {
  unsigned bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  for (size_t i = 0; i < n; ++i) {
    size_t reversed = 0;
    for (unsigned b = 0; b < bits; ++b) reversed |= ((i >> b) & 1u) << (bits - 1 - b);
    order[i] = reversed;
  }
}

}  // namespace vowelscope
