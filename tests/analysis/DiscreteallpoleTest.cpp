#include "analysis/Discreteallpole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/Complexnumber.h"
#include "analysis/Lpc.h"

namespace vowelscope {
namespace {

constexpr double kRate = 11025.0;
constexpr double kPi = std::numbers::pi;

struct Pole {
  double frequency, bandwidth;  // Hz
};

// A(z) of the resonances given and one real pole at `real` (0: none), a[0 .. order].
std::vector<double> Polynomial(const std::vector<Pole>& poles, double real) {
  std::vector<double> a{1.0};
  auto times = [&](double c1, double c2) {  // a(z) (1 + c1 z^-1 + c2 z^-2)
    std::vector<double> next(a.size() + 2, 0.0);
    for (size_t k = 0; k < a.size(); ++k) {
      next[k] += a[k];
      next[k + 1] += c1 * a[k];
      next[k + 2] += c2 * a[k];
    }
    a = next;
  };
  for (const Pole& p : poles) {
    const double radius = std::exp(-kPi * p.bandwidth / kRate);
    times(-2.0 * radius * std::cos(2.0 * kPi * p.frequency / kRate), radius * radius);
  }
  if (real != 0.0) {
    times(-real, 0.0);
    a.resize(a.size() - 1);
  }
  return a;
}

// The model's power 1 / |A(w)|^2 at each harmonic of `pitch` below `top` Hz, added as the fit's peaks.
void AddHarmonics(DiscreteAllPole& fit, const std::vector<double>& a, double pitch, double top = 5300.0) {
  fit.Clear();
  for (int k = 1; k * pitch < top; ++k) {
    const double w = 2.0 * kPi * k * pitch / kRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
      re += a[i] * std::cos(static_cast<double>(i) * w);
      im -= a[i] * std::sin(static_cast<double>(i) * w);
    }
    ASSERT_TRUE(fit.Add(w, 1.0 / (re * re + im * im)));
  }
}

// The resonances of the fit's model, ascending, real roots (and the near-real ones a root finder leaves) out.
std::vector<Pole> FittedPoles(const DiscreteAllPole& fit, int p) {
  std::vector<double> f(static_cast<size_t>(p)), b(static_cast<size_t>(p));
  EXPECT_TRUE(LpcResonances(kRate, p, fit.Coefficients(), f.data(), b.data()));
  std::vector<Pole> poles;
  for (int k = 0; k < p; ++k) {
    // A conjugate pair takes two neighbouring places.
    if (f[static_cast<size_t>(k)] > 1.0 &&
        (poles.empty() || std::fabs(f[static_cast<size_t>(k)] - poles.back().frequency) > 0.01))
      poles.push_back({f[static_cast<size_t>(k)], b[static_cast<size_t>(k)]});
  }
  return poles;
}

// An envelope that is itself all-pole of the fit's order, sampled at a high voice's harmonics: the fit finds its
// resonances where linear prediction of the same line spectrum, its starting point, does not.
TEST(DiscreteAllPole, FindsTheEnvelopeOfItsOwnOrderFromTheHarmonicsAlone) {
  struct {
    const char* name;
    double pitch;
    std::vector<Pole> poles;
    double real;
    double toleranceHz;
  } cases[] = {
      {"woman /a/", 220.0, {{850.0, 90.0}, {1500.0, 110.0}, {2900.0, 160.0}, {4100.0, 250.0}}, 0.6, 15.0},
      {"woman /i/", 240.0, {{330.0, 70.0}, {2700.0, 140.0}, {3300.0, 200.0}, {4300.0, 250.0}}, 0.7, 15.0},
      {"child /o/", 300.0, {{600.0, 110.0}, {1050.0, 130.0}, {3200.0, 220.0}, {4400.0, 300.0}}, 0.6, 20.0},
  };
  for (const auto& c : cases) {
    DiscreteAllPole fit;
    ASSERT_TRUE(fit.Prepare());
    const std::vector<double> a = Polynomial(c.poles, c.real);
    const int p = static_cast<int>(a.size()) - 1;
    AddHarmonics(fit, a, c.pitch);
    ASSERT_TRUE(fit.Fit(p)) << c.name;
    EXPECT_DOUBLE_EQ(fit.Coefficients()[0], 1.0) << c.name;
    const std::vector<Pole> found = FittedPoles(fit, p);
    ASSERT_EQ(found.size(), c.poles.size()) << c.name;
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_NEAR(found[i].frequency, c.poles[i].frequency, c.toleranceHz) << c.name << " resonance " << i + 1 << " Hz";
  }
}

// What a fit is told to use is what it fits: the peaks from the second, those below a top, other levels in place
// of the peaks' own. Each is the same fit, bit for bit, as one to a fit holding only those peaks at those levels.
TEST(DiscreteAllPole, FitsThePeaksAndLevelsItIsToldToUse) {
  const std::vector<double> a =
      Polynomial({{700.0, 90.0}, {1200.0, 110.0}, {2800.0, 160.0}, {3900.0, 250.0}}, 0.6);
  const double pitch = 230.0;
  DiscreteAllPole all, alike;
  ASSERT_TRUE(all.Prepare());
  ASSERT_TRUE(alike.Prepare());
  AddHarmonics(all, a, pitch);
  const int count = all.Count();
  const std::vector<double> own(all.Powers(), all.Powers() + count);
  std::vector<double> lowered = own;
  lowered[0] *= 0.1;
  struct {
    const char* name;
    DiscreteAllPole::Use use;
    int from, to;                   // the peaks `alike` holds
    const std::vector<double>* at;  // at these levels
  } cases[] = {
      {"all", {}, 0, count, &own},
      {"from the second", {.first = 1}, 1, count, &own},
      {"below the twelfth", {.end = 12}, 0, 12, &own},
      {"an end past the last", {.end = count + 5}, 0, count, &own},
      {"the first lowered", {.levels = lowered.data()}, 0, count, &lowered},
  };
  const int p = 9;
  for (const auto& c : cases) {
    alike.Clear();
    for (int m = c.from; m < c.to; ++m) ASSERT_TRUE(alike.Add(all.View().angle[m], (*c.at)[static_cast<size_t>(m)]));
    ASSERT_TRUE(all.Fit(p, c.use)) << c.name;
    ASSERT_TRUE(alike.Fit(p)) << c.name;
    EXPECT_EQ(std::memcmp(all.Coefficients(), alike.Coefficients(), sizeof(double) * (p + 1)), 0) << c.name;
  }
  // The levels given leave the peaks' own as they were.
  EXPECT_EQ(std::memcmp(all.Powers(), own.data(), sizeof(double) * count), 0);
}

// A fit that cannot be made says so: no peaks, none left after the first, no power, an order past the tables.
TEST(DiscreteAllPole, RefusesAFitItCannotMake) {
  DiscreteAllPole fit;
  EXPECT_FALSE(fit.Add(0.1, 1.0)) << "before Prepare";
  ASSERT_TRUE(fit.Prepare());
  EXPECT_FALSE(fit.Fit(9)) << "no peaks";
  ASSERT_TRUE(fit.Add(0.1, 1.0));
  EXPECT_FALSE(fit.Fit(9, {.first = 1})) << "none from the second";
  fit.Clear();
  for (int m = 1; m <= 20; ++m) ASSERT_TRUE(fit.Add(0.1 * m, 0.0));
  EXPECT_FALSE(fit.Fit(9)) << "no power";
  fit.Clear();
  for (int m = 1; m <= 20; ++m) ASSERT_TRUE(fit.Add(0.1 * m, 1.0 / m));
  EXPECT_FALSE(fit.Fit(DiscreteAllPole::kMostOrder + 1)) << "order past the tables";
  EXPECT_TRUE(fit.Fit(DiscreteAllPole::kMostOrder));
  // No more peaks than the tables hold.
  fit.Clear();
  for (int m = 0; m < DiscreteAllPole::kMostPeaks; ++m) ASSERT_TRUE(fit.Add(0.04 * (m + 1), 1.0));
  EXPECT_FALSE(fit.Add(3.0, 1.0));
  EXPECT_EQ(fit.Count(), DiscreteAllPole::kMostPeaks);
}

}  // namespace
}  // namespace vowelscope
