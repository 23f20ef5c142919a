#include "analysis/Realtransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace vowelscope {
namespace {

// Lengths with an even and an odd number of radix-2 stages in the half transform (the two-stage loop and the
// single stage left over).
constexpr size_t kLengths[] = {4, 8, 16, 32, 512, 1024};

// `size` values drawn evenly from -scale .. scale.
std::vector<double> Noise(size_t size, unsigned seed, double scale) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-scale, scale);
  std::vector<double> x(size);
  for (double& v : x) v = value(random);
  return x;
}

// Every bin against the transform summed directly.
TEST(RealTransform, EveryBinIsTheDirectTransform) {
  for (const size_t size : kLengths) {
    const std::vector<double> x = Noise(size, 11, 1.0);
    RealTransform transform;
    ASSERT_TRUE(transform.Prepare(size));
    ASSERT_EQ(transform.Half(), size / 2);
    transform.Transform(x.data());
    for (size_t k = 0; k <= size / 2; ++k) {
      double re = 0.0, im = 0.0;
      for (size_t n = 0; n < size; ++n) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * n % size) / static_cast<double>(size);
        re += x[n] * std::cos(angle);
        im += x[n] * std::sin(angle);
      }
      const ComplexNumber bin = transform.Bin(k);
      EXPECT_NEAR(bin.re, re, 1e-9 * static_cast<double>(size)) << "length " << size << ", bin " << k;
      EXPECT_NEAR(bin.im, im, 1e-9 * static_cast<double>(size)) << "length " << size << ", bin " << k;
    }
  }
}

// The vector path (taken on processors with AVX2) and the portable one, bit for bit, on the same lengths: the
// harmonic analysis's answers may not hang on the processor.
TEST(RealTransform, EveryBinIsThePortablePathsBits) {
  for (const size_t size : kLengths) {
    const std::vector<double> x = Noise(size, 5, 3e4);
    RealTransform vector, portable;
    ASSERT_TRUE(vector.Prepare(size) && portable.Prepare(size));
    vector.Transform(x.data());
    portable.TransformPortable(x.data());
    for (size_t k = 0; k <= size / 2; ++k) {
      const ComplexNumber a = vector.Bin(k), b = portable.Bin(k);
      EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "length " << size << ", bin " << k;
    }
  }
}

TEST(RealTransform, RefusesALengthThatIsNoPowerOfTwo) {
  RealTransform transform;
  for (const size_t size : {0u, 2u, 6u, 100u}) EXPECT_FALSE(transform.Prepare(size)) << size;
  EXPECT_EQ(transform.Half(), 0u);
}

}  // namespace
}  // namespace vowelscope
