#pragma once
// The discrete Fourier transform of a real sequence whose length is a power of two, as one complex transform of
// half that length (the even samples the real parts, the odd the imaginary) whose result is then split into the
// real sequence's bins: half the work of a complex transform of the whole length. Prepare allocates; Transform
// and Bin run on the capture thread and allocate nothing.

#include <cstddef>
#include <vector>

#include "analysis/Complexnumber.h"

namespace vowelscope {

class RealTransform {
 public:
  // For sequences of `size` values, a power of two of at least 4. False if the memory cannot be had.
  bool Prepare(size_t size);
  void Release();
  // Half the sequence's length: its bins are 0 .. Half().
  size_t Half() const { return half.size(); }

  // Transforms Half() * 2 values of `x`; Bin then gives the result. On processors with AVX2 the butterflies run
  // in its wider vectors, each value rounded as in the portable loop (no fused multiply-adds), so the bins are
  // the same bit for bit.
  void Transform(const double* x);
  // The same without the vector path, which processors without AVX2 take (exposed for the tests).
  void TransformPortable(const double* x);
  // Bin k (0 .. Half()) of the last sequence transformed. Inline: the callers read every bin in a loop.
  ComplexNumber Bin(size_t k) const {
    const size_t count = half.size();
    const ComplexNumber z = half[k == count ? 0 : k];  // the half transform is periodic in its length
    const ComplexNumber w = half[k == 0 ? 0 : count - k];
    // Even part (z + conj w) / 2, odd part (z - conj w) / 2i; X = even + W^k odd.
    const ComplexNumber even(0.5 * (z.re + w.re), 0.5 * (z.im - w.im));
    const ComplexNumber odd(0.5 * (z.im + w.im), -0.5 * (z.re - w.re));
    return even + splitTwiddles[k] * odd;
  }

 private:
  std::vector<ComplexNumber> half;  // the transform of half the length
  std::vector<ComplexNumber> twiddles, splitTwiddles;
  std::vector<size_t> bitReverse;

  // The values into `half` in bit-reversed order, for the butterflies.
  void Load(const double* x);
};

}  // namespace vowelscope
