// Normalised vowels from known figures, and the point of normalising: a speaker whose formants are all a
// fixed factor higher (a shorter vocal tract) gets the same normalised vowels.

#include "analysis/Vowelnormalisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vowelscope {
namespace {

TEST(VowelnormalisationTest, LobanovAndNearey_FromKnownFigures_LeaveMissingValuesOut) {
  // F1 of 400, 600 and 800 Hz: mean 600, standard deviation 200; F2 of one token missing.
  const VowelNormalisation norm({400, 600, 800, 0}, {2000, 1000, std::nan(""), 1500});
  EXPECT_NEAR(norm.LobanovF1(800), 1.0, 1e-12);
  EXPECT_NEAR(norm.LobanovF1(500), -0.5, 1e-12);
  // F2 of 2000, 1000 and 1500 Hz: mean 1500, deviation 500.
  EXPECT_NEAR(norm.LobanovF2(1000), -1.0, 1e-12);
  // The log-mean over the tokens with both formants: (400, 2000) and (600, 1000).
  const double logMean = (std::log(400.0) + std::log(2000.0) + std::log(600.0) + std::log(1000.0)) / 4;
  EXPECT_NEAR(norm.Nearey(700), std::log(700.0) - logMean, 1e-12);
  EXPECT_TRUE(std::isnan(norm.LobanovF1(0)));
  EXPECT_TRUE(std::isnan(norm.Nearey(-5)));

  // One token tells no spread; no pair tells no log-mean.
  const VowelNormalisation one({500}, {1500});
  EXPECT_TRUE(std::isnan(one.LobanovF1(500)));
  EXPECT_NEAR(one.Nearey(500), std::log(500.0) - (std::log(500.0) + std::log(1500.0)) / 2, 1e-12);
  EXPECT_TRUE(std::isnan(VowelNormalisation({500, 600}, {0, 0}).Nearey(500)));
  EXPECT_TRUE(std::isnan(VowelNormalisation({500, 500}, {900, 1000}).LobanovF1(500))) << "no spread";
}

TEST(VowelnormalisationTest, ASpeakerWithEveryFormantScaled_GetsTheSameNormalisedVowels) {
  // Five vowels of a man, and of a speaker whose tract is 18 % shorter.
  const std::vector<double> f1 = {750, 300, 350, 500, 450}, f2 = {1200, 2200, 1300, 1900, 850};
  std::vector<double> g1, g2;
  for (double f : f1) g1.push_back(f * 1.18);
  for (double f : f2) g2.push_back(f * 1.18);
  const VowelNormalisation man(f1, f2), other(g1, g2);
  for (size_t i = 0; i < f1.size(); ++i) {
    EXPECT_NEAR(man.LobanovF1(f1[i]), other.LobanovF1(g1[i]), 1e-9);
    EXPECT_NEAR(man.LobanovF2(f2[i]), other.LobanovF2(g2[i]), 1e-9);
    EXPECT_NEAR(man.Nearey(f1[i]), other.Nearey(g1[i]), 1e-9);
    EXPECT_NEAR(man.Nearey(f2[i]), other.Nearey(g2[i]), 1e-9);
  }
  // And the vowel space keeps its order: /a/ has the highest normalised F1, /i/ the highest F2.
  EXPECT_GT(man.LobanovF1(750), man.LobanovF1(500));
  EXPECT_GT(man.Nearey(2200), man.Nearey(1900));
}

// The factor is one per speaker, averaged in logarithms: a vowel 10 % high and one 10 % low cancel, and a
// missing measurement is left out rather than read as a zero.
TEST(VowelnormalisationTest, UniformScaleFactor_IsTheGeometricMeanOfTheRatiosOfPresentPairs) {
  EXPECT_NEAR(UniformScaleFactor({360, 2520, 870}, {300, 2100, 725}), 1.2, 1e-3);
  EXPECT_NEAR(UniformScaleFactor({1.1 * 500, 1500 / 1.1}, {500, 1500}), 1.0, 1e-12);
  EXPECT_NEAR(UniformScaleFactor({600, 0, std::nan(""), 1800}, {500, 1400, 700, 1500}), 1.2, 1e-12);
  EXPECT_TRUE(std::isnan(UniformScaleFactor({0, -3}, {500, 1500})));
  EXPECT_TRUE(std::isnan(UniformScaleFactor({}, {})));
}

}  // namespace
}  // namespace vowelscope
