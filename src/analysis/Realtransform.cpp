#include "analysis/Realtransform.h"

#include <cmath>
#include <new>
#include <numbers>

#include "analysis/Mathutilities.h"

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

bool RealTransform::Prepare(size_t size) {
  Release();
  if (size < 4 || (size & (size - 1)) != 0) return false;
  const size_t count = size / 2;
  try {
    half.assign(count, {});
    twiddles.assign(count, {});
    splitTwiddles.assign(count + 1, {});
    bitReverse.assign(count, 0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  BitReversedOrder(bitReverse.data(), count);
  // The twiddles of each stage side by side (span s at s .. 2s - 1), so a stage reads them in order.
  for (size_t span = 1; span < count; span *= 2) {
    for (size_t k = 0; k < span; ++k) {
      const double angle = -kPi * static_cast<double>(k) / static_cast<double>(span);
      twiddles[span + k] = ComplexNumber(std::cos(angle), std::sin(angle));
    }
  }
  for (size_t k = 0; k <= count; ++k) {
    const double angle = -2.0 * kPi * static_cast<double>(k) / static_cast<double>(size);
    splitTwiddles[k] = ComplexNumber(std::cos(angle), std::sin(angle));
  }
  return true;
}

void RealTransform::Release() {
  half = {};
  twiddles = {};
  splitTwiddles = {};
  bitReverse = {};
}

namespace {

// The transform of `count` complex values in place, from bit-reversed order (see RealTransform::Transform).
// Inline, so that each caller compiles it for its own instruction set.
inline __attribute__((always_inline)) void Butterflies(ComplexNumber* z, size_t count, const ComplexNumber* twiddles) {
  size_t span = 1;
  // Two radix-2 stages at a time (spans s and 2s), so each value is loaded and stored once per pair;
  // the second stage's twiddle for the odd quarter is the first quarter's times -i.
  for (; span * 4 <= count; span *= 4) {
    const ComplexNumber* w1 = &twiddles[span];
    const ComplexNumber* w2 = &twiddles[2 * span];
    for (size_t start = 0; start < count; start += 4 * span) {
      ComplexNumber* v = z + start;
      for (size_t k = 0; k < span; ++k) {
        const ComplexNumber a = v[k], b = v[k + span], c = v[k + 2 * span], d = v[k + 3 * span];
        const ComplexNumber wb = w1[k] * b, wd = w1[k] * d;
        const ComplexNumber a1 = a + wb, b1 = a - wb, c1 = c + wd, d1 = c - wd;
        const ComplexNumber wc = w2[k] * c1, t = w2[k] * d1;
        const ComplexNumber wd1(t.im, -t.re);  // t * -i
        v[k] = a1 + wc;
        v[k + 2 * span] = a1 - wc;
        v[k + span] = b1 + wd1;
        v[k + 3 * span] = b1 - wd1;
      }
    }
  }
  // An odd number of stages leaves one radix-2 stage.
  for (; span < count; span *= 2) {
    const ComplexNumber* w = &twiddles[span];
    for (size_t start = 0; start < count; start += 2 * span) {
      ComplexNumber* lo = z + start;
      ComplexNumber* hi = lo + span;
      for (size_t k = 0; k < span; ++k) {
        const ComplexNumber t = w[k] * hi[k];
        hi[k] = lo[k] - t;
        lo[k] = lo[k] + t;
      }
    }
  }
}

#ifdef VOWELSCOPE_AVX2_PATHS
// The same butterflies in AVX2's wider vectors, without FMA in the target: every value rounded as above.
__attribute__((target("avx2"))) void ButterfliesAvx2(ComplexNumber* z, size_t count, const ComplexNumber* twiddles) {
  Butterflies(z, count, twiddles);
}
#endif

}  // namespace

void RealTransform::Load(const double* x) {
  const size_t count = half.size();
  for (size_t i = 0; i < count; ++i) half[bitReverse[i]] = ComplexNumber(x[2 * i], x[2 * i + 1]);
}

void RealTransform::Transform(const double* x) {
  Load(x);
#ifdef VOWELSCOPE_AVX2_PATHS
  if (ProcessorHasAvx2()) return ButterfliesAvx2(half.data(), half.size(), twiddles.data());
#endif
  Butterflies(half.data(), half.size(), twiddles.data());
}

void RealTransform::TransformPortable(const double* x) {
  Load(x);
  Butterflies(half.data(), half.size(), twiddles.data());
}

}  // namespace vowelscope
