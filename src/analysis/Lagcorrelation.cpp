#include "analysis/Lagcorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/Mathutilities.h"

#ifdef VOWELSCOPE_AVX2_PATHS
#include <immintrin.h>
#endif

namespace vowelscope {

namespace {

// The sums are exact for 16-bit frames: the samples are integers, every product and every sum of up to
// 366 of them is an integer below 2^53, so the order of the additions does not matter and the lag sums
// below equal the one-pass sums of the definition bit for bit. The last steps are correctly rounded
// in the vector units too, so both paths give the same correlations.

// Sum of x[k] * x[k + lag] for k < N - lag, for every lag in lo .. hi - 1, into sxy[lag - lo].
// Four lags share each pass over the frame, so a sample is loaded once for four products.
void LagSumsPortable(const double* x, unsigned N, unsigned lo, unsigned hi, double* sxy) {
  unsigned lag = lo;
  for (; lag + 4 <= hi; lag += 4) {
    const unsigned n = N - lag - 3;  // terms the four lags have in common
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
    unsigned j = 0;
    for (; j + 2 <= n; j += 2) {
      const double u = x[j], v = x[j + 1];
      const double* y = x + j + lag;
      s0 += u * y[0];
      s1 += u * y[1];
      s2 += u * y[2];
      s3 += u * y[3];
      t0 += v * y[1];
      t1 += v * y[2];
      t2 += v * y[3];
      t3 += v * y[4];
    }
    for (; j < n; ++j) {
      const double u = x[j];
      const double* y = x + j + lag;
      s0 += u * y[0];
      s1 += u * y[1];
      s2 += u * y[2];
      s3 += u * y[3];
    }
    // Lag + q has 3 - q terms beyond the common ones.
    const double* y = x + n + lag;
    double* out = sxy + (lag - lo);
    out[0] = s0 + t0 + x[n] * y[0] + x[n + 1] * y[1] + x[n + 2] * y[2];
    out[1] = s1 + t1 + x[n] * y[1] + x[n + 1] * y[2];
    out[2] = s2 + t2 + x[n] * y[2];
    out[3] = s3 + t3;
  }
  for (; lag < hi; ++lag) {
    double s = 0.0;
    for (unsigned k = 0; k + lag < N; ++k) s += x[k] * x[k + lag];
    sxy[lag - lo] = s;
  }
}

// What the correlation of every lag lagMin + i (i < count) is computed from, and the result. The sums of
// x and x^2 over either side of a lag come from the frame's prefix sums, one subtraction each.
struct LagScratch {
  const double* prefix;         // prefix[k] = x[0] + ... + x[k - 1], k <= N
  const double* prefixSquares;  // the same for x^2
  unsigned N;
  unsigned lagMin;
  const double* n;    // [i]: N - lag
  const double* sxy;  // [i]: the lagged products' sum
  double* correlation;
  unsigned count;
};

// Pearson correlation lag by lag from lag lagMin + first on; 0 when either side is constant. In the form
// n Sxy - Sx Sy over the square root of (n Sxx - Sx^2)(n Syy - Sy^2): for 16-bit frames the three
// differences are exact integers, so only the last product, the root and the division round.
void CorrelationsPortable(const LagScratch& s, unsigned first) {
  for (unsigned i = first; i < s.count; ++i) {
    const unsigned lag = s.lagMin + i;
    const double n = s.n[i];
    const double sx = s.prefix[s.N - lag];
    const double sy = s.prefix[s.N] - s.prefix[lag];
    const double sxx = s.prefixSquares[s.N - lag];
    const double syy = s.prefixSquares[s.N] - s.prefixSquares[lag];
    const double cx = n * sxx - sx * sx;
    const double cy = n * syy - sy * sy;
    const double cxy = n * s.sxy[i] - sx * sy;
    s.correlation[i] = cx > 0.0 && cy > 0.0 ? cxy / std::sqrt(cx * cy) : 0.0;
  }
}

#ifdef VOWELSCOPE_AVX2_PATHS

// The same two steps four doubles at a time, chosen at run time on processors with AVX2 and FMA. A
// fused multiply-add changes nothing here: product and sum are exact either way.

// Lags lag .. lag + 4 * V - 1 in V vectors of four; each of the four unrolled samples has its own
// accumulators so that the additions do not wait for one another.
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline void LagBlockAvx2(const double* x, unsigned N, unsigned lag,
                                                                            double* out) {
  constexpr unsigned width = 4 * V;
  const unsigned n = N - lag - (width - 1);  // terms all lags of the block have
  __m256d acc[4][V];
  for (auto& row : acc) {
    for (auto& a : row) a = _mm256_setzero_pd();
  }
  unsigned j = 0;
  for (; j + 4 <= n; j += 4) {
#pragma GCC unroll 4
    for (unsigned u = 0; u < 4; ++u) {
      const __m256d sample = _mm256_broadcast_sd(x + j + u);
      const double* y = x + j + u + lag;
#pragma GCC unroll 2
      for (int v = 0; v < V; ++v) acc[u][v] = _mm256_fmadd_pd(sample, _mm256_loadu_pd(y + 4 * v), acc[u][v]);
    }
  }
  for (; j < n; ++j) {
    const __m256d sample = _mm256_broadcast_sd(x + j);
    for (int v = 0; v < V; ++v) acc[0][v] = _mm256_fmadd_pd(sample, _mm256_loadu_pd(x + j + lag + 4 * v), acc[0][v]);
  }
  double sums[width];
  for (int v = 0; v < V; ++v) {
    _mm256_storeu_pd(sums + 4 * v,
                     _mm256_add_pd(_mm256_add_pd(acc[0][v], acc[1][v]), _mm256_add_pd(acc[2][v], acc[3][v])));
  }
  // Lag + q has width - 1 - q terms beyond the common ones.
  for (unsigned q = 0; q < width; ++q) {
    double s = sums[q];
    for (unsigned k = n; k + lag + q < N; ++k) s += x[k] * x[k + lag + q];
    out[q] = s;
  }
}

__attribute__((target("avx2,fma"))) void LagSumsAvx2(const double* x, unsigned N, unsigned lo, unsigned hi,
                                                     double* sxy) {
  unsigned lag = lo;
  for (; lag + 8 <= hi; lag += 8) LagBlockAvx2<2>(x, N, lag, sxy + (lag - lo));
  for (; lag + 4 <= hi; lag += 4) LagBlockAvx2<1>(x, N, lag, sxy + (lag - lo));
  LagSumsPortable(x, N, lag, hi, sxy + (lag - lo));
}

// Without FMA in its target, so that no multiply and add of the definition is fused.
__attribute__((target("avx2"))) void CorrelationsAvx2(const LagScratch& s) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d total = _mm256_set1_pd(s.prefix[s.N]);
  const __m256d totalSquares = _mm256_set1_pd(s.prefixSquares[s.N]);
  unsigned i = 0;
  for (; i + 4 <= s.count; i += 4) {
    const unsigned lag = s.lagMin + i;
    // The sums before N - lag .. N - lag - 3, read upward and reversed into the lags' order.
    const __m256d sx = _mm256_permute4x64_pd(_mm256_loadu_pd(s.prefix + (s.N - lag - 3)), _MM_SHUFFLE(0, 1, 2, 3));
    const __m256d sxx =
        _mm256_permute4x64_pd(_mm256_loadu_pd(s.prefixSquares + (s.N - lag - 3)), _MM_SHUFFLE(0, 1, 2, 3));
    const __m256d sy = _mm256_sub_pd(total, _mm256_loadu_pd(s.prefix + lag));
    const __m256d syy = _mm256_sub_pd(totalSquares, _mm256_loadu_pd(s.prefixSquares + lag));
    const __m256d n = _mm256_loadu_pd(s.n + i);
    const __m256d cx = _mm256_sub_pd(_mm256_mul_pd(n, sxx), _mm256_mul_pd(sx, sx));
    const __m256d cy = _mm256_sub_pd(_mm256_mul_pd(n, syy), _mm256_mul_pd(sy, sy));
    const __m256d cxy = _mm256_sub_pd(_mm256_mul_pd(n, _mm256_loadu_pd(s.sxy + i)), _mm256_mul_pd(sx, sy));
    const __m256d q = _mm256_div_pd(cxy, _mm256_sqrt_pd(_mm256_mul_pd(cx, cy)));
    // Both sides must vary; the comparisons are false for NaN too.
    const __m256d varies = _mm256_and_pd(_mm256_cmp_pd(cx, zero, _CMP_GT_OQ), _mm256_cmp_pd(cy, zero, _CMP_GT_OQ));
    _mm256_storeu_pd(s.correlation + i, _mm256_and_pd(q, varies));
  }
  CorrelationsPortable(s, i);
}

// The four lags' sums of one block, in registers: a sum kept in an array is stored and loaded again at
// every step, which makes each multiply-add wait for the one before it.
struct LagSums4 {
  __m256i s0, s1, s2, s3;
};

// The products of sixteen samples from x with those `lag` .. lag + 3 later, added in pairs into the
// 32-bit lanes of the four lags' sums. Lags beyond a block's last read zeros past the frame's end at
// worst; their sums are dropped.
__attribute__((target("avx2"), always_inline)) inline void MaddStep(const int16_t* x, unsigned lag, LagSums4& narrow) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
  const int16_t* y = x + lag;
  narrow.s0 = _mm256_add_epi32(narrow.s0, _mm256_madd_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y))));
  narrow.s1 =
      _mm256_add_epi32(narrow.s1, _mm256_madd_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 1))));
  narrow.s2 =
      _mm256_add_epi32(narrow.s2, _mm256_madd_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 2))));
  narrow.s3 =
      _mm256_add_epi32(narrow.s3, _mm256_madd_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 3))));
}

// Eight 32-bit lanes added into four 64-bit ones.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen(__m256i wide, __m256i narrow) {
  wide = _mm256_add_epi64(wide, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(narrow)));
  return _mm256_add_epi64(wide, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(narrow, 1)));
}

// Moves the four lags' 32-bit sums into their 64-bit sums.
__attribute__((target("avx2"), always_inline)) inline void FlushNarrow(LagSums4& narrow, LagSums4& wide) {
  wide.s0 = Widen(wide.s0, narrow.s0);
  wide.s1 = Widen(wide.s1, narrow.s1);
  wide.s2 = Widen(wide.s2, narrow.s2);
  wide.s3 = Widen(wide.s3, narrow.s3);
  narrow.s0 = narrow.s1 = narrow.s2 = narrow.s3 = _mm256_setzero_si256();
}

// Frames of 16-bit samples in 16-bit lanes: one multiply-add instruction takes sixteen products and
// adds them in pairs into eight 32-bit lanes. A pair stays below 2^31 unless all four samples are
// -32768, which the caller rules out; up to `flushEvery` instructions' pairs are added in 32-bit lanes
// (as many as the frame's peak allows without overflow) before they move into 64-bit sums. Every sum
// is exact, so the results equal those of the double path bit for bit. x holds N samples followed by
// at least 32 zeros; four lags share each load of x[k].
__attribute__((target("avx2"))) void LagSumsAvx2Int16(const int16_t* x, unsigned N, unsigned lo, unsigned hi,
                                                      unsigned flushEvery, double* sxy) {
  const __m256i zero = _mm256_setzero_si256();
  unsigned lag = lo;
  for (; lag < hi; lag += 4) {
    const unsigned lanes = hi - lag < 4 ? hi - lag : 4;
    const unsigned n = N - lag;  // terms of the block's first lag, which has the most
    LagSums4 wide{zero, zero, zero, zero};
    LagSums4 narrow{zero, zero, zero, zero};
    unsigned k = 0;
    if (flushEvery == 8) {
      // A loud frame below a third of full scale: eight steps without counting between flushes.
      for (; k + 8 * 16 <= n; k += 8 * 16) {
#pragma GCC unroll 8
        for (unsigned u = 0; u < 8; ++u) MaddStep(x + k + 16 * u, lag, narrow);
        FlushNarrow(narrow, wide);
      }
    }
    unsigned pending = 0;
    for (; k < n; k += 16) {
      MaddStep(x + k, lag, narrow);
      if (++pending == flushEvery) {
        FlushNarrow(narrow, wide);
        pending = 0;
      }
    }
    FlushNarrow(narrow, wide);
    alignas(32) int64_t parts[4][4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts[0]), wide.s0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts[1]), wide.s1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts[2]), wide.s2);
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts[3]), wide.s3);
    for (unsigned q = 0; q < lanes; ++q) {
      sxy[lag - lo + q] = static_cast<double>(parts[q][0] + parts[q][1] + parts[q][2] + parts[q][3]);
    }
  }
}

// The eight 32-bit lanes of a sum as four doubles, in pairs.
__attribute__((target("avx2"), always_inline)) inline __m256d LanePairs(__m256i v) {
  return _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
}

// The eight 32-bit lanes of each of four lags' sums added up, exactly in doubles (every partial sum is a
// whole number below 2^35): the four lags' totals in order.
__attribute__((target("avx2"), always_inline)) inline __m256d LaneTotals(const LagSums4& narrow) {
  // [0a + 0b, 1a + 1b, 0c + 0d, 1c + 1d] and the same for lags 2 and 3.
  const __m256d low = _mm256_hadd_pd(LanePairs(narrow.s0), LanePairs(narrow.s1));
  const __m256d high = _mm256_hadd_pd(LanePairs(narrow.s2), LanePairs(narrow.s3));
  return _mm256_add_pd(_mm256_permute2f128_pd(low, high, 0x20), _mm256_permute2f128_pd(low, high, 0x31));
}

// LagSumsAvx2Int16 for a frame in which no lane's sum can overflow (see LagSums): the 32-bit lanes run to
// the end of the frame and are added up once. Eight lags share each load of x[k]; the last of them reads
// up to 22 samples past the frame's end (zeros).
__attribute__((target("avx2"))) void LagSumsAvx2Int16Narrow(const int16_t* x, unsigned N, unsigned lo, unsigned hi,
                                                            double* sxy) {
  const __m256i zero = _mm256_setzero_si256();
  unsigned lag = lo;
  for (; lag + 8 <= hi; lag += 8) {
    const unsigned n = N - lag;  // terms of the block's first lag, which has the most
    LagSums4 first{zero, zero, zero, zero};
    LagSums4 second{zero, zero, zero, zero};
    for (unsigned k = 0; k < n; k += 16) {
      MaddStep(x + k, lag, first);
      MaddStep(x + k, lag + 4, second);
    }
    _mm256_storeu_pd(sxy + (lag - lo), LaneTotals(first));
    _mm256_storeu_pd(sxy + (lag - lo) + 4, LaneTotals(second));
  }
  for (; lag < hi; lag += 4) {
    const unsigned n = N - lag;
    LagSums4 narrow{zero, zero, zero, zero};
    for (unsigned k = 0; k < n; k += 16) MaddStep(x + k, lag, narrow);
    alignas(32) double totals[4];
    _mm256_store_pd(totals, LaneTotals(narrow));
    for (unsigned q = 0; q < 4 && lag + q < hi; ++q) sxy[lag - lo + q] = totals[q];
  }
}

bool HasAvx2() {
  // The lag sums' target has FMA as well.
  static const bool has = ProcessorHasAvx2() && __builtin_cpu_supports("fma");
  return has;
}

#endif

// A frame value as a 16-bit sample, when it is a whole number within -32767 .. 32767 (16-bit sound
// without -32768).
inline bool ToSample16(double v, int& sample) {
  if (!(v >= -32767.0 && v <= 32767.0)) return false;
  sample = static_cast<int>(v);
  return sample == v;
}

// The frame as 16-bit samples, when every value is one; the largest magnitude in `peak`.
bool ToInt16Portable(const double* x, unsigned N, int16_t* out, int& peak) {
  peak = 0;
  for (unsigned k = 0; k < N; ++k) {
    int i = 0;
    if (!ToSample16(x[k], i)) return false;
    out[k] = static_cast<int16_t>(i);
    peak = std::max(peak, i < 0 ? -i : i);
  }
  return true;
}

#ifdef VOWELSCOPE_AVX2_PATHS
// The inclusive running sum of four doubles.
__attribute__((target("avx2"), always_inline)) inline __m256d RunningSum4(__m256d v) {
  const __m256d zero = _mm256_setzero_pd();
  v = _mm256_add_pd(v, _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(2, 1, 0, 0)), zero, 0b0001));
  return _mm256_add_pd(v, _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(1, 0, 0, 0)), zero, 0b0011));
}

// What the 16-bit lag sums need of a frame, found in one pass four samples at a time: the frame as
// 16-bit samples (as ToInt16Portable), its peak, the prefix sums of its samples and their squares, and
// `laneBound`, the largest sum of squares of the samples at two neighbouring positions modulo 16 (see
// LagSums). False when the frame is not 16-bit sound; the prefix sums are then unfinished. For frames
// below 2^22 samples only: every sum is then a whole number below 2^52, exact in doubles, so adding
// within a vector first gives the sums of the one-by-one additions bit for bit.
__attribute__((target("avx2"))) bool Frame16Avx2(const double* x, unsigned N, int16_t* out, double* prefix,
                                                 double* prefixSquares, int& peak, double& laneBound) {
  const __m256d lowest = _mm256_set1_pd(-32767.0);
  const __m256d highest = _mm256_set1_pd(32767.0);
  __m128i peaks = _mm_setzero_si128();
  __m256d sum = _mm256_setzero_pd();      // the running sums so far, in every lane
  __m256d squares = _mm256_setzero_pd();
  __m256d residues[4] = {sum, sum, sum, sum};  // [u] lane l: the squares at positions 4 u + l modulo 16
  unsigned k = 0;
  for (; k + 16 <= N; k += 16) {
#pragma GCC unroll 4
    for (unsigned u = 0; u < 4; ++u) {
      const __m256d v = _mm256_loadu_pd(x + k + 4 * u);
      const __m128i whole = _mm256_cvttpd_epi32(v);
      // A value is taken when it lies in the range and truncating it to an integer gives it back.
      const __m256d taken = _mm256_and_pd(
          _mm256_and_pd(_mm256_cmp_pd(v, lowest, _CMP_GE_OQ), _mm256_cmp_pd(v, highest, _CMP_LE_OQ)),
          _mm256_cmp_pd(_mm256_cvtepi32_pd(whole), v, _CMP_EQ_OQ));
      if (_mm256_movemask_pd(taken) != 0xF) return false;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k + 4 * u), _mm_packs_epi32(whole, whole));
      peaks = _mm_max_epi32(peaks, _mm_abs_epi32(whole));
      const __m256d square = _mm256_mul_pd(v, v);
      residues[u] = _mm256_add_pd(residues[u], square);
      sum = _mm256_add_pd(RunningSum4(v), sum);
      squares = _mm256_add_pd(RunningSum4(square), squares);
      _mm256_storeu_pd(prefix + k + 4 * u + 1, sum);
      _mm256_storeu_pd(prefixSquares + k + 4 * u + 1, squares);
      sum = _mm256_permute4x64_pd(sum, _MM_SHUFFLE(3, 3, 3, 3));
      squares = _mm256_permute4x64_pd(squares, _MM_SHUFFLE(3, 3, 3, 3));
    }
  }
  alignas(16) int32_t peakLanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(peakLanes), peaks);
  peak = std::max({peakLanes[0], peakLanes[1], peakLanes[2], peakLanes[3]});
  alignas(32) double residue[16];
  for (unsigned u = 0; u < 4; ++u) _mm256_store_pd(residue + 4 * u, residues[u]);
  for (; k < N; ++k) {
    int i = 0;
    if (!ToSample16(x[k], i)) return false;
    out[k] = static_cast<int16_t>(i);
    peak = std::max(peak, i < 0 ? -i : i);
    prefix[k + 1] = prefix[k] + x[k];
    prefixSquares[k + 1] = prefixSquares[k] + x[k] * x[k];
    residue[k % 16] += x[k] * x[k];
  }
  laneBound = 0.0;
  for (unsigned r = 0; r < 16; ++r) laneBound = std::max(laneBound, residue[r] + residue[(r + 1) % 16]);
  return true;
}
#endif

// samples16 is the frame as 16-bit samples followed by zeros, or null when it is none. In the 32-bit lanes
// of the multiply-adds, lane j sums the products x[i] x[i + lag] of the positions i that are 2 j or
// 2 j + 1 modulo 16. By the Cauchy-Schwarz inequality such a sum is at most the root of the product of
// the squares of those x[i] and of those x[i + lag], each the squares at two neighbouring positions
// modulo 16: at most `laneBound`. Below 2^31 the lanes then hold their exact sums to the end of the frame
// (the additions wrap, but modulo 2^32 they stay exact, and so is a sum that fits), and need not move
// into 64-bit sums on the way.
void LagSums(const double* x, unsigned N, unsigned lo, unsigned hi, const int16_t* samples16, int peak,
             double laneBound, double* sxy) {
#ifdef VOWELSCOPE_AVX2_PATHS
  if (HasAvx2()) {
    if (samples16 != nullptr) {
      if (laneBound <= INT32_MAX) return LagSumsAvx2Int16Narrow(samples16, N, lo, hi, sxy);
      // Otherwise as many multiply-adds in 32-bit lanes as cannot overflow: each adds at most 2 * peak^2.
      const int64_t pair = 2 * static_cast<int64_t>(peak) * peak;
      const int64_t fits = pair > 0 ? INT32_MAX / pair : 8;
      return LagSumsAvx2Int16(samples16, N, lo, hi, static_cast<unsigned>(std::clamp<int64_t>(fits, 1, 8)), sxy);
    }
    return LagSumsAvx2(x, N, lo, hi, sxy);
  }
#else
  (void)samples16;
  (void)peak;
  (void)laneBound;
#endif
  LagSumsPortable(x, N, lo, hi, sxy);
}

void Correlations(const LagScratch& s) {
#ifdef VOWELSCOPE_AVX2_PATHS
  if (HasAvx2()) return CorrelationsAvx2(s);
#endif
  CorrelationsPortable(s, 0);
}

}  // namespace

LagCorrelation::LagCorrelation(unsigned N, unsigned lagMin, unsigned lagMax)
    : N(N),
      lagMin(lagMin),
      count(lagMax - lagMin),
      prefix(N + 1),
      prefixSquares(N + 1),
      work(2 * count),
      samples16(N + kZeroTail, 0) {
  for (unsigned i = 0; i < count; ++i) work[i] = N - (lagMin + i);
}

double LagCorrelation::Compute(const double* x, double* correlation) {
  // With prefix sums the sums of x and x^2 over either side of any lag are one subtraction each.
  prefix[0] = 0.0;
  prefixSquares[0] = 0.0;
  int peak = 0;
  double laneBound = std::numeric_limits<double>::infinity();
  // Below 2^22 samples every sum of squares stays below 2^52, exact in doubles too.
  const bool exact = N < (1u << 22);
#ifdef VOWELSCOPE_AVX2_PATHS
  const bool vectors = HasAvx2() && exact;
#else
  const bool vectors = false;
#endif
  bool whole = false;
  bool summed = false;
  if (vectors) {
#ifdef VOWELSCOPE_AVX2_PATHS
    whole = Frame16Avx2(x, N, samples16.data(), prefix.data(), prefixSquares.data(), peak, laneBound);
    summed = whole;
#endif
  } else {
    whole = ToInt16Portable(x, N, samples16.data(), peak);
  }
  if (summed) {
    // Frame16Avx2 has summed it.
  } else if (whole && exact) {
    // Integer sums, equal to the sums of doubles below, without waiting on a floating-point add per
    // sample.
    int64_t sum = 0;
    int64_t squares = 0;
    for (unsigned k = 0; k < N; ++k) {
      const int32_t v = samples16[k];
      sum += v;
      squares += v * v;
      prefix[k + 1] = static_cast<double>(sum);
      prefixSquares[k + 1] = static_cast<double>(squares);
    }
  } else {
    for (unsigned k = 0; k < N; ++k) {
      prefix[k + 1] = prefix[k] + x[k];
      prefixSquares[k + 1] = prefixSquares[k] + x[k] * x[k];
    }
  }
  LagScratch scratch{prefix.data(), prefixSquares.data(), N, lagMin, work.data(), work.data() + count, correlation, count};
  LagSums(x, N, lagMin, lagMin + count, whole ? samples16.data() : nullptr, peak, laneBound, work.data() + count);
  Correlations(scratch);
  return prefixSquares[N];
}

}  // namespace vowelscope
