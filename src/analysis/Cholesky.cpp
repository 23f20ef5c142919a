#include "analysis/Cholesky.h"

#include <cmath>

namespace vowelscope {

bool CholeskyFactor(int n, double* m) {
  for (int j = 0; j < n; ++j) {
    double d = m[j * n + j];
    for (int k = 0; k < j; ++k) d -= m[j * n + k] * m[j * n + k];
    if (!(d > 0.0)) return false;
    d = std::sqrt(d);
    m[j * n + j] = d;
    for (int i = j + 1; i < n; ++i) {
      double t = m[i * n + j];
      for (int k = 0; k < j; ++k) t -= m[i * n + k] * m[j * n + k];
      m[i * n + j] = t / d;
    }
  }
  return true;
}

void CholeskySolve(int n, const double* l, double* b) {
  // Each unknown waits on the one solved just before it: that one is taken from the register it was
  // computed in, not read back from b, whose store would add its latency to every row.
  double last = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = b[i];
    for (int k = 0; k + 1 < i; ++k) t -= l[i * n + k] * b[k];
    if (i > 0) t -= l[i * n + i - 1] * last;
    last = t / l[i * n + i];
    b[i] = last;
  }
  for (int i = n - 1; i >= 0; --i) {
    double t = b[i];
    if (i + 1 < n) t -= l[(i + 1) * n + i] * last;
    for (int k = i + 2; k < n; ++k) t -= l[k * n + i] * b[k];
    last = t / l[i * n + i];
    b[i] = last;
  }
}

}  // namespace vowelscope
