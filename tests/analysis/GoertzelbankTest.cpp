#include "analysis/Goertzelbank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vowelscope {
namespace {

constexpr double kPi = std::numbers::pi;

// A tone of a whole number of cycles reads half its amplitude times the length at its own frequency
// and next to nothing a few cycles away, whichever of the bank's lanes the filter runs in.
TEST(GoertzelBank, AToneReadsAtItsOwnFrequencyOnly) {
  const unsigned length = 360;
  std::vector<double> x(length);
  const double w = 2.0 * kPi * 12.0 / length;  // twelve cycles
  for (unsigned n = 0; n < length; ++n) x[n] = 1000.0 * std::cos(w * n + 0.4);
  for (unsigned filters : {1u, 5u, 24u}) {
    std::vector<double> c(filters), amplitude(filters);
    for (unsigned f = 0; f < filters; ++f) c[f] = 2.0 * std::cos(2.0 * kPi * (f == filters - 1 ? 12.0 : 3.0 + f % 8) / length);
    GoertzelBank(x.data(), length, c.data(), filters, amplitude.data());
    EXPECT_NEAR(amplitude[filters - 1], 1000.0 * length / 2.0, 0.01 * 1000.0 * length / 2.0) << filters << " filters";
    for (unsigned f = 0; f + 1 < filters; ++f) EXPECT_LT(amplitude[f], 0.01 * 1000.0 * length / 2.0) << f;
  }
}

// The vector path (where the processor has it) gives the portable loop's amplitudes bit for bit, for
// every number of filters (whole and partial vectors) and lengths down to a single sample.
TEST(GoertzelBank, EqualsThePortableLoopBitForBit) {
  std::vector<double> x(400);
  unsigned seed = 5;
  for (size_t n = 0; n < x.size(); ++n) {
    seed = seed * 1103515245u + 12345u;
    x[n] = 3000.0 * std::sin(0.21 * n) + 1500.0 * std::sin(0.77 * n + 1.0) + static_cast<double>((seed >> 16) % 2001) - 1000.0;
  }
  double c[kGoertzelMaxFilters];
  for (unsigned f = 0; f < kGoertzelMaxFilters; ++f) c[f] = 2.0 * std::cos(kPi * (f + 2) * 97.3 / 11025.0);
  for (unsigned filters = 1; filters <= kGoertzelMaxFilters; ++filters) {
    for (size_t length : {size_t{1}, size_t{7}, size_t{150}, size_t{400}}) {
      double fast[kGoertzelMaxFilters], portable[kGoertzelMaxFilters];
      GoertzelBank(x.data(), length, c, filters, fast);
      GoertzelBankPortable(x.data(), length, c, filters, portable);
      EXPECT_EQ(std::memcmp(fast, portable, filters * sizeof(double)), 0) << filters << " filters, " << length << " samples";
    }
  }
}

}  // namespace
}  // namespace vowelscope
