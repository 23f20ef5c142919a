#include "analysis/Goertzelbank.h"

#include <algorithm>
#include <cmath>

#include "analysis/Mathutilities.h"

#ifdef VOWELSCOPE_AVX2_PATHS
#include <immintrin.h>
#endif

namespace vowelscope {

namespace {

double Amplitude(double c, double s1, double s2) { return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)); }

#ifdef VOWELSCOPE_AVX2_PATHS

// V vectors of four filters each step through the samples together: one filter's recurrence waits on
// its own last step (a multiply, an add and a subtract), so the more of them in flight, the fuller the
// vector units. Without FMA in its target, so that the multiply and add are rounded as in the loop below.
template <int V>
__attribute__((target("avx2"))) void GoertzelBankVectors(const double* x, size_t n, const double* c,
                                                         unsigned filters, double* amplitude) {
  alignas(32) double k[4 * V] = {};
  for (unsigned f = 0; f < filters; ++f) k[f] = c[f];
  __m256d kv[V], s1[V], s2[V];
  for (int v = 0; v < V; ++v) {
    kv[v] = _mm256_load_pd(k + 4 * v);
    s1[v] = _mm256_setzero_pd();
    s2[v] = _mm256_setzero_pd();
  }
  for (size_t i = 0; i < n; ++i) {
    const __m256d sample = _mm256_broadcast_sd(x + i);
#pragma GCC unroll 6
    for (int v = 0; v < V; ++v) {
      const __m256d s = _mm256_sub_pd(_mm256_add_pd(sample, _mm256_mul_pd(kv[v], s1[v])), s2[v]);
      s2[v] = s1[v];
      s1[v] = s;
    }
  }
  alignas(32) double last[4 * V], before[4 * V];
  for (int v = 0; v < V; ++v) {
    _mm256_store_pd(last + 4 * v, s1[v]);
    _mm256_store_pd(before + 4 * v, s2[v]);
  }
  for (unsigned f = 0; f < filters; ++f) amplitude[f] = Amplitude(k[f], last[f], before[f]);
}

#endif

}  // namespace

void GoertzelBankPortable(const double* x, size_t n, const double* c, unsigned filters, double* amplitude) {
  constexpr unsigned kGroup = 8;  // filters in flight together, each its own chain
  for (unsigned first = 0; first < filters; first += kGroup) {
    double k[kGroup] = {}, s1[kGroup] = {}, s2[kGroup] = {};
    for (unsigned q = 0; q < kGroup && first + q < filters; ++q) k[q] = c[first + q];
    for (size_t i = 0; i < n; ++i) {
      const double v = x[i];
#pragma GCC unroll 8
      for (unsigned q = 0; q < kGroup; ++q) {
        const double s = v + k[q] * s1[q] - s2[q];
        s2[q] = s1[q];
        s1[q] = s;
      }
    }
    for (unsigned q = 0; q < kGroup && first + q < filters; ++q) amplitude[first + q] = Amplitude(k[q], s1[q], s2[q]);
  }
}

void GoertzelBank(const double* x, size_t n, const double* c, unsigned filters, double* amplitude) {
#ifdef VOWELSCOPE_AVX2_PATHS
  if (ProcessorHasAvx2() && filters <= kGoertzelMaxFilters) {
    switch ((filters + 3) / 4) {
      case 0: return;
      case 1: return GoertzelBankVectors<1>(x, n, c, filters, amplitude);
      case 2: return GoertzelBankVectors<2>(x, n, c, filters, amplitude);
      case 3: return GoertzelBankVectors<3>(x, n, c, filters, amplitude);
      case 4: return GoertzelBankVectors<4>(x, n, c, filters, amplitude);
      case 5: return GoertzelBankVectors<5>(x, n, c, filters, amplitude);
      default: return GoertzelBankVectors<6>(x, n, c, filters, amplitude);
    }
  }
#endif
  GoertzelBankPortable(x, n, c, filters, amplitude);
}

}  // namespace vowelscope
