#include "analysis/Mathutilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/Doublepair.h"

namespace vowelscope {
namespace {

// Bit for bit: the paired arithmetic must round every value exactly as the plain code does, signs of zero
// included.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The lengths around each block of four and the lengths the two sums of a correlation's neighbouring lags have
// (one shorter than the other, either way), on operands at every offset from the start of a frame, so that no
// pair of loads is aligned by chance.
TEST(FastDotProductPair, AddsEachSumExactlyAsFastDotProductAlone) {
  std::vector<double> x(96);
  for (size_t k = 0; k < x.size(); ++k) x[k] = std::sin(0.37 * k) * 1e3 + 1.0 / (k + 3.0);
  for (int n = 0; n <= 41; ++n) {
    for (const int other : {n - 1, n, n + 1}) {
      for (int offset = 0; offset < 3; ++offset) {
        const double* base = x.data() + 1;
        const double* y = base + offset;
        const double* z = base + offset + 1;
        double xy = -1.0, xz = -1.0;
        FastDotProductPair(base, y, n, z, other, xy, xz);
        EXPECT_TRUE(SameBits(xy, FastDotProduct(base, y, n))) << "n " << n << " offset " << offset;
        EXPECT_TRUE(SameBits(xz, FastDotProduct(base, z, other))) << "n " << other << " offset " << offset;
      }
    }
  }
}

TEST(FastLagProducts, GiveEachLagAsFastDotProductAlone) {
  std::vector<double> x(64);
  for (size_t k = 0; k < x.size(); ++k) x[k] = std::cos(0.91 * k) * 300.0 - 1.0 / (k + 2.0);
  // Lags four at a time (with AVX2), two at a time and alone, and four whose sums are too short for a block of four.
  const int ranges[][2] = {{0, 14}, {3, 3}, {5, 10}, {20, 27}, {57, 63}, {0, 3}, {60, 63}};
  for (const auto& range : ranges) {
    std::vector<double> out(70, -1.0);
    FastLagProducts(x.data(), 64, range[0], range[1], out.data());
    for (int lag = 0; lag < 70; ++lag) {
      const bool inside = lag >= range[0] && lag <= range[1];
      EXPECT_TRUE(SameBits(out[lag], inside ? FastDotProduct(x.data(), x.data() + lag, 64 - lag) : -1.0))
          << "lags " << range[0] << " .. " << range[1] << ", lag " << lag;
    }
  }
}

TEST(DivideBoth, RoundsEachQuotientAsAPlainDivision) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double cases[][3] = {{1.0, -1.0, 3.0},       {-0.0, 0.0, 7.0},     {1e-300, -1e300, 1e-10},
                             {tiny, 3.0 * tiny, 2.0}, {5.0, -5.0, 0.0},     {0.0, 1.0, 0.0},
                             {kInf, -2.0, 3.0},       {2.0 / 3.0, 1e-17, 1.0 + 1e-16}, {123.456, -7.0, -0.1}};
  for (const auto& c : cases) {
    double xd = 0.0, yd = 0.0;
    DivideBoth(c[0], c[1], c[2], xd, yd);
    EXPECT_TRUE(SameBits(xd, c[0] / c[2]) || (std::isnan(xd) && std::isnan(c[0] / c[2]))) << c[0] << " / " << c[2];
    EXPECT_TRUE(SameBits(yd, c[1] / c[2]) || (std::isnan(yd) && std::isnan(c[1] / c[2]))) << c[1] << " / " << c[2];
  }
}

}  // namespace
}  // namespace vowelscope
