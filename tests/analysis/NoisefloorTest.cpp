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

double Total(const std::vector<double>& power) {
  double sum = 0.0;
  for (const double p : power) sum += p;
  return sum;
}

// One pitchless block learnt: its spectrum and, as the analysis gives it, its energy.
void Learn(NoiseFloor& floor, const std::vector<double>& power) { floor.Learn(power.data(), Total(power)); }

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
  floor.Voiced(1e5 * kBins);  // the voice, 30 dB over the floor
  for (int block = 0; block < 3; ++block) Learn(floor, NoiseBlock(random, 100.0));
  EXPECT_EQ(floor.Floor(), nullptr) << "three blocks are not yet a floor";
  for (int block = 0; block < 13; ++block) Learn(floor, NoiseBlock(random, 100.0));
  ASSERT_NE(floor.Floor(), nullptr);
  EXPECT_NEAR(MeanDb(floor.Floor(), 100.0), 0.0, 1.0);
  for (int block = 0; block < 20; ++block) Learn(floor, NoiseBlock(random, 1000.0));  // breath, 10 dB up
  EXPECT_NEAR(MeanDb(floor.Floor(), 100.0), 0.0, 1.0);
  // The first pauses held a fading echo: a floor 6 dB quieter replaces them once four blocks agree.
  for (int block = 0; block < 8; ++block) Learn(floor, NoiseBlock(random, 25.0));
  ASSERT_NE(floor.Floor(), nullptr);
  EXPECT_NEAR(MeanDb(floor.Floor(), 25.0), 0.0, 1.0);
  floor.Reset();
  for (int block = 0; block < 6; ++block) Learn(floor, NoiseBlock(random, 100.0));
  EXPECT_EQ(floor.Floor(), nullptr) << "a take whose voice has not begun";
}

// The fading tail of a word (a room's echo falls 60 dB in 0.4 s: 4 dB a block) never settles into a floor,
// nor does digital silence, which has no spectrum at all.
TEST(NoiseFloor, AFadingTailOrDigitalSilenceIsNoFloor) {
  std::mt19937 random(6);
  NoiseFloor floor;
  ASSERT_TRUE(floor.Prepare(kBins));
  double level = 1e6;
  for (int block = 0; block < 15; ++block, level *= std::pow(10.0, -0.4)) {
    Learn(floor, NoiseBlock(random, level));
    EXPECT_EQ(floor.Floor(), nullptr) << "block " << block;
  }
  floor.Reset();
  const std::vector<double> silence(kBins, 0.0);
  for (int block = 0; block < 10; ++block) floor.Learn(silence.data(), 0.0);
  EXPECT_EQ(floor.Floor(), nullptr);
}

// Blocks the pitch search missed within a voice are as loud as the voice: never a floor, however many agree; a
// pause under them is. A floor learnt before the voice began (a take that starts on a consonant) is given only
// while the voice stands 10 dB over it.
TEST(NoiseFloor, VoiceWithoutAPitchIsNoFloor) {
  std::mt19937 random(7);
  NoiseFloor floor;
  ASSERT_TRUE(floor.Prepare(kBins));
  const double voice = 1e4 * kBins;  // a voiced block's energy
  for (int block = 0; block < 40; ++block) {
    floor.Voiced(voice);
    Learn(floor, NoiseBlock(random, 0.3e4));  // 5 dB under the voice, no pitch
  }
  EXPECT_EQ(floor.Floor(), nullptr);
  for (int block = 0; block < 6; ++block) Learn(floor, NoiseBlock(random, 100.0));  // a pause 20 dB under it
  EXPECT_NE(floor.Floor(), nullptr);

  NoiseFloor early;
  ASSERT_TRUE(early.Prepare(kBins));
  for (int block = 0; block < 6; ++block) Learn(early, NoiseBlock(random, 1e3));  // an /s/ before the voice
  early.Voiced(5e3 * kBins);  // a vowel 7 dB over it
  EXPECT_EQ(early.Floor(), nullptr);
  early.Voiced(2e4 * kBins);  // and one 13 dB over it
  EXPECT_NE(early.Floor(), nullptr);
}

}  // namespace
}  // namespace vowelscope
