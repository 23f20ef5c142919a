#include "analysis/Noisefloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vowelscope {
namespace {

constexpr size_t kBins = 257;

// A block of noise's power spectrum: each bin exponentially distributed about `level` (a periodogram's).
std::vector<double> NoiseBlock(std::mt19937& random, double level) {
  std::exponential_distribution<double> exponential(1.0);
  std::vector<double> power(kBins);
  for (double& p : power) p = level * exponential(random);
  return power;
}

double MeanDb(const double* floor, double level) {
  double sum = 0.0;
  for (size_t k = 0; k < kBins; ++k) sum += floor[k];
  return 10.0 * std::log10(sum / kBins / level);
}

// The floor of a room is learnt from its pauses within a decibel, and louder pitchless sound (breath, a
// consonant) does not raise it; a quieter pause replaces what the first ones held.
TEST(NoiseFloor, LearnsTheQuietestPausesAndLeavesLouderSoundOut) {
  std::mt19937 random(5);
  NoiseFloor floor;
  ASSERT_TRUE(floor.Prepare(kBins));
  for (int block = 0; block < 3; ++block) floor.Learn(NoiseBlock(random, 100.0).data());
  EXPECT_EQ(floor.Floor(), nullptr) << "three blocks are not yet a floor";
  for (int block = 0; block < 13; ++block) floor.Learn(NoiseBlock(random, 100.0).data());
  ASSERT_NE(floor.Floor(), nullptr);
  EXPECT_NEAR(MeanDb(floor.Floor(), 100.0), 0.0, 1.0);
  for (int block = 0; block < 20; ++block) floor.Learn(NoiseBlock(random, 1000.0).data());  // breath, 10 dB up
  EXPECT_NEAR(MeanDb(floor.Floor(), 100.0), 0.0, 1.0);
  // The first pauses held a fading echo: a floor 6 dB quieter replaces them once four blocks agree.
  for (int block = 0; block < 8; ++block) floor.Learn(NoiseBlock(random, 25.0).data());
  ASSERT_NE(floor.Floor(), nullptr);
  EXPECT_NEAR(MeanDb(floor.Floor(), 25.0), 0.0, 1.0);
  floor.Reset();
  EXPECT_EQ(floor.Floor(), nullptr);
}

// The fading tail of a word (a room's echo falls 60 dB in 0.4 s: 4 dB a block) never settles into a floor,
// nor does digital silence, which has no spectrum at all.
TEST(NoiseFloor, AFadingTailOrDigitalSilenceIsNoFloor) {
  std::mt19937 random(6);
  NoiseFloor floor;
  ASSERT_TRUE(floor.Prepare(kBins));
  double level = 1e6;
  for (int block = 0; block < 15; ++block, level *= std::pow(10.0, -0.4)) {
    floor.Learn(NoiseBlock(random, level).data());
    EXPECT_EQ(floor.Floor(), nullptr) << "block " << block;
  }
  floor.Reset();
  const std::vector<double> silence(kBins, 0.0);
  for (int block = 0; block < 10; ++block) floor.Learn(silence.data());
  EXPECT_EQ(floor.Floor(), nullptr);
}

}  // namespace
}  // namespace vowelscope
