#pragma once
// Small numeric helpers shared by the analyses and the charts.

#include <cstddef>

// Builds that hold, beside the portable loops, paths compiled for AVX2 and taken where ProcessorHasAvx2();
// VOWELSCOPE_PORTABLE_ONLY builds without them (the tests check both).
#if !defined(VOWELSCOPE_PORTABLE_ONLY) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOWELSCOPE_AVX2_PATHS 1
#endif

namespace vowelscope {

class SoundFormat;

// floor(x + 0.5): rounds halves up; meant for non-negative values (pixel positions).
double Round(double x);

// Sum of x[k] * y[k] for k = 0 .. n - 1, added in order from k = 0; 0 when n <= 0.
double DotProduct(const double* x, const double* y, int n);

// The same sum in four independent parts, so the processor overlaps them (several times faster on a few
// hundred values); for figures that need no particular order of adding.
double FastDotProduct(const double* x, const double* y, int n);

// FastDotProduct(x, y, ny) into xy and FastDotProduct(x, z, nz) into xz, each added exactly as alone, in
// one pass: the two sums' chains of additions overlap (the lags of a correlation side by side).
void FastDotProductPair(const double* x, const double* y, int ny, const double* z, int nz, double& xy, double& xz);

// out[lag] = FastDotProduct(x, x + lag, n - lag) for every lag from `from` to `to`, two lags per pass, or four
// on processors with AVX2 (each lag added exactly as alone either way).
void FastLagProducts(const double* x, int n, int from, int to, double* out);

// Whether the processor has AVX2, for the loops that have a path for it (asked once, at the first call).
bool ProcessorHasAvx2();

// The order an iterative radix-2 transform of n values (a power of two) takes them in: order[i] is i with its
// log2(n) bits reversed.
void BitReversedOrder(size_t* order, size_t n);

// SecondsToFrames of the format for durations taken from settings: 0 for negative or NaN seconds and
// the largest count for durations beyond it, where a plain conversion to unsigned is undefined.
unsigned SecondsToFramesClamped(const SoundFormat& format, double seconds);

}  // namespace vowelscope
