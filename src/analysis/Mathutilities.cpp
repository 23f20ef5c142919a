#include "analysis/Mathutilities.h"

#include <cmath>
#include <limits>

#include "sound/Soundformat.h"

namespace vowelscope {

double Round(double x) { return std::floor(x + 0.5); }

double DotProduct(const double* x, const double* y, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += x[k] * y[k];
  return sum;
}

double FastDotProduct(const double* x, const double* y, int n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += x[k] * y[k];
    s1 += x[k + 1] * y[k + 1];
    s2 += x[k + 2] * y[k + 2];
    s3 += x[k + 3] * y[k + 3];
  }
  for (; k < n; ++k) s0 += x[k] * y[k];
  return (s0 + s1) + (s2 + s3);
}

unsigned SecondsToFramesClamped(const SoundFormat& format, double seconds) {
  const double frames = static_cast<double>(format.GetSampleRate()) * seconds;
  if (!(frames > 0.0)) return 0;
  if (frames >= static_cast<double>(std::numeric_limits<unsigned>::max())) return std::numeric_limits<unsigned>::max();
  return format.SecondsToFrames(seconds);
}

}  // namespace vowelscope
