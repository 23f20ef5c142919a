#include "analysis/Lagcorrelation.h"

#include <gtest/gtest.h>

#include <vector>

#include "Fzeroreference.h"
#include "Signals.h"

namespace vowelscope {
namespace {

// The curve against the correlation coefficient summed from scratch for every lag, on frames of voice
// (loud and quiet, which the 16-bit path sums in different steps), noise, silence and full-scale
// extremes (-32768 takes the double path). With 16-bit samples the sums are exact, so only the final
// root and division may round differently. The 16-bit path moves its 32-bit sums into 64-bit ones as
// often as the frame's energy needs: never for a quiet frame or a loud one whose energy lies in few
// samples, every eighth or every second step for loud frames without high peaks (square waves); a frame
// of period 16 at +-6832 puts 46 * 6832^2, just below 2^31, into one 32-bit lane at lag 16.
TEST(LagCorrelation, EveryLagEqualsTheDirectFormula) {
  std::vector<int16_t> extremes(366);
  for (size_t i = 0; i < extremes.size(); ++i) extremes[i] = (i * 7919 % 13) < 6 ? -32768 : 32767;
  const auto square = [](int16_t amplitude, unsigned period) {
    std::vector<int16_t> x(366);
    for (size_t i = 0; i < x.size(); ++i) x[i] = (i % period) < period / 2 ? amplitude : static_cast<int16_t>(-amplitude);
    return x;
  };
  std::vector<int16_t> period16(366);
  for (size_t i = 0; i < period16.size(); ++i) period16[i] = (0xB2D4u >> (i % 16)) & 1 ? 6832 : -6832;
  std::vector<int16_t> click(366, 0);
  click[100] = 32767;
  click[101] = -32767;
  const struct {
    const char* name;
    std::vector<int16_t> samples;
    unsigned lagMin, lagMax;
  } cases[] = {
      {"voiced", testsignals::Vowel(130.0, {{700, 80}, {1200, 100}}, 366, 30000.0), 5, 190},
      {"noise", testsignals::Noise(32767.0, 366), 11, 183},
      {"silence", std::vector<int16_t>(366, 0), 11, 183},
      {"constant", std::vector<int16_t>(366, 500), 11, 183},
      {"full-scale extremes", extremes, 1, 183},
      {"odd lag count", testsignals::Vowel(230.0, {{850, 80}, {1400, 100}}, 366), 3, 182},
      {"full scale without -32768", testsignals::Vowel(180.0, {{500, 80}, {1900, 100}}, 366, 32767.0), 2, 183},
      {"quiet voice", testsignals::Vowel(300.0, {{990, 80}, {1584, 100}}, 366, 3000.0), 5, 190},
      {"click", click, 1, 183},
      {"square wave at a third of full scale", square(11000, 38), 5, 190},
      {"square wave at 60 % of full scale", square(20000, 50), 5, 190},
      {"period 16, one lane just below 2^31", period16, 5, 190},
  };
  for (const auto& c : cases) {
    std::vector<double> x(c.samples.begin(), c.samples.end());
    LagCorrelation lags(366, c.lagMin, c.lagMax);
    std::vector<double> curve(lags.LagCount());
    double energy = lags.Compute(x.data(), curve.data());
    double squares = 0.0;
    for (double v : x) squares += v * v;
    EXPECT_EQ(energy, squares) << c.name;
    for (unsigned lag = c.lagMin; lag < c.lagMax; ++lag) {
      const double expected = reference::Correlation(x.data(), x.data() + lag, 366 - static_cast<int>(lag));
      EXPECT_NEAR(curve[lag - c.lagMin], expected, 1e-12) << c.name << ", lag " << lag;
    }
  }
}

// A frame that is not 16-bit sound throughout (a fraction or a value beyond the 16-bit range anywhere,
// in the part taken four at a time or in the last samples) is summed in doubles and still matches.
TEST(LagCorrelation, FramesNotOf16BitSamples_MatchTheDirectFormula) {
  const std::vector<int16_t> voice = testsignals::Vowel(200.0, {{520, 80}, {2200, 100}}, 366, 12000.0);
  const struct {
    const char* name;
    size_t at;
    double value;
  } cases[] = {
      {"fraction at the start", 0, 0.25},
      {"fraction in the middle", 181, -1234.5},
      {"fraction in the last samples", 365, 3.75},
      {"beyond the range", 100, 40000.0},
      {"below the range in the last samples", 364, -32768.0},
  };
  for (const auto& c : cases) {
    std::vector<double> x(voice.begin(), voice.end());
    x[c.at] = c.value;
    LagCorrelation lags(366, 5, 190);
    std::vector<double> curve(lags.LagCount());
    const double energy = lags.Compute(x.data(), curve.data());
    double squares = 0.0;
    for (double v : x) squares += v * v;
    EXPECT_NEAR(energy, squares, 1e-9 * squares) << c.name;
    for (unsigned lag = 5; lag < 190; ++lag) {
      const double expected = reference::Correlation(x.data(), x.data() + lag, 366 - static_cast<int>(lag));
      EXPECT_NEAR(curve[lag - 5], expected, 1e-12) << c.name << ", lag " << lag;
    }
  }
}

}  // namespace
}  // namespace vowelscope
