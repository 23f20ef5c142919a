#pragma once
// Two doubles side by side in one register, for loops that do the same arithmetic on two independent
// values: where the compiler offers vectors (GCC, Clang), one instruction does both, each lane rounded
// exactly as a double alone; elsewhere, and in builds with VOWELSCOPE_PORTABLE_ONLY (the tests check both),
// the same operations one at a time. Only lane-wise arithmetic is done on pairs, so either way every value
// is bit for bit what the plain code gives.

#if !defined(VOWELSCOPE_PORTABLE_ONLY) && (defined(__GNUC__) || defined(__clang__))
#define VOWELSCOPE_DOUBLE_PAIRS 1
#endif

#include <cstring>

namespace vowelscope {

#ifdef VOWELSCOPE_DOUBLE_PAIRS

typedef double DoublePair __attribute__((vector_size(16)));

// p[0] and p[1], whatever the alignment of p.
inline DoublePair LoadPair(const double* p) {
  DoublePair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// v[0] and v[1] into p[0] and p[1], whatever the alignment of p.
inline void StorePair(double* p, DoublePair v) { std::memcpy(p, &v, sizeof v); }

#endif

// x / d and y / d, in one division where pairs exist: the division unit is what a loop of such pairs waits
// on (the root search divides both parts of every difference between two roots by its squared modulus).
inline void DivideBoth(double x, double y, double d, double& xd, double& yd) {
#ifdef VOWELSCOPE_DOUBLE_PAIRS
  const DoublePair q = DoublePair{x, y} / d;
  xd = q[0];
  yd = q[1];
#else
  xd = x / d;
  yd = y / d;
#endif
}

}  // namespace vowelscope
