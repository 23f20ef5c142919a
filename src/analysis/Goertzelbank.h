#pragma once
// The amplitudes of a few chosen frequencies of a short stretch of sound by Goertzel filters run side by
// side (the harmonic checks of the pitch's voicing). Each filter is the recurrence
// s[n] = x[n] + c s[n-1] - s[n-2] with c = 2 cos w, and its amplitude sqrt(s1^2 + s2^2 - c s1 s2) after
// the last sample. On processors with AVX2 all filters step together four to a vector; the lanes do the
// same operations in the same order as the portable loop (no fused multiply-adds), so both give the same
// amplitudes bit for bit.

#include <cstddef>

namespace vowelscope {

inline constexpr unsigned kGoertzelMaxFilters = 24;

// amplitude[f] for each coefficient c[f] (2 cos w), f < filters <= kGoertzelMaxFilters, over x[0 .. n - 1].
void GoertzelBank(const double* x, size_t n, const double* c, unsigned filters, double* amplitude);

// The same without the vector path, which processors without AVX2 take (exposed for the tests).
void GoertzelBankPortable(const double* x, size_t n, const double* c, unsigned filters, double* amplitude);

}  // namespace vowelscope
