#include "analysis/Mathutilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/Doublepair.h"
#include "sound/Soundformat.h"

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

void FastLagProducts(const double* x, int n, int from, int to, double* out) {
  int lag = from;
  for (; lag + 1 <= to; lag += 2) FastDotProductPair(x, x + lag, n - lag, x + lag + 1, n - lag - 1, out[lag], out[lag + 1]);
  if (lag == to) out[lag] = FastDotProduct(x, x + lag, n - lag);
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
