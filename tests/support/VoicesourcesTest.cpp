#include "support/Voicesources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vowelscope::testvoices {
namespace {

// The LF pulse over the voice qualities it is used for: the flow starts and ends closed, peaks at 1 at its
// Tp, is still open at the main excitation Te and never negative; a breathier voice opens longer and
// returns more slowly.
TEST(LfPulse, FlowIsOnePeakedAndClosedAtBothEnds_OverPressedToBreathy) {
  double lastTe = 0.0, lastTa = 0.0;
  for (const double rd : {0.3, 0.7, 1.0, 1.7, 2.7}) {
    const LfPulse pulse(rd);
    double peak = 0.0, peakAt = 0.0, lowest = 1.0;
    for (int i = 0; i <= 4000; ++i) {
      const double p = i / 4000.0, flow = pulse.Flow(p);
      if (flow > peak) {
        peak = flow;
        peakAt = p;
      }
      lowest = std::min(lowest, flow);
    }
    EXPECT_NEAR(peak, 1.0, 1e-3) << "Rd " << rd;
    EXPECT_NEAR(peakAt, pulse.Tp(), 2e-3) << "Rd " << rd << ": peak at Tp (share of the period)";
    EXPECT_NEAR(pulse.Flow(0.0), 0.0, 1e-9) << "Rd " << rd;
    EXPECT_NEAR(pulse.Flow(1.0), 0.0, 1e-6) << "Rd " << rd;
    EXPECT_GT(pulse.Flow(pulse.Te()), 0.05) << "Rd " << rd;
    EXPECT_GE(lowest, 0.0) << "Rd " << rd;
    EXPECT_GT(pulse.Te(), lastTe) << "Rd " << rd;
    EXPECT_GT(pulse.Ta(), lastTa) << "Rd " << rd;
    lastTe = pulse.Te();
    lastTa = pulse.Ta();
  }
}

// Level of the sound at `hz` (a Hann-weighted transform of 2048 samples from `from`), dB.
double LevelAt(const std::vector<int16_t>& s, size_t from, double hz) {
  double re = 0.0, im = 0.0;
  for (int n = 0; n < 2048; ++n) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * n / 2048.0);
    re += w * s[from + n] * std::cos(2.0 * kPi * hz * n / kRate);
    im += w * s[from + n] * std::sin(2.0 * kPi * hz * n / kRate);
  }
  return 10.0 * std::log10(re * re + im * im + 1e-9);
}

// Every family puts its resonances where the recipe says: at a man's low pitch the harmonics near F1 and
// F2 stand well above those halfway between F1 and F2 and far above F2, and the truth follows the glide.
TEST(VowelRecipe, EachFamilyRingsAtItsFormants) {
  const VowelTarget a{"a", 750, 1190};
  for (const Family family : {Family::Rosenberg, Family::LfCascade, Family::LfParallel}) {
    VoiceRecipe recipe = VowelRecipe(family, Speaker::Man, a, 100.0, 100.0, 0.5, 1.0, 3);
    recipe.jitter = recipe.shimmer = 0.0;
    const Voice voice = Synthesize(recipe);
    ASSERT_EQ(voice.samples.size(), static_cast<size_t>(0.5 * kRate));
    EXPECT_DOUBLE_EQ(voice.F1At(1000), 750.0);
    EXPECT_DOUBLE_EQ(voice.F2At(1000), 1190.0);
    const double f1 = LevelAt(voice.samples, 1500, 700.0), f2 = LevelAt(voice.samples, 1500, 1200.0);
    const double between = LevelAt(voice.samples, 1500, 1000.0), above = LevelAt(voice.samples, 1500, 1800.0);
    EXPECT_GT(f1 - between, 3.0) << FamilyName(family) << ": dB from F1 down to the valley";
    EXPECT_GT(f2 - above, 10.0) << FamilyName(family) << ": dB from F2 down to 1800 Hz";
  }
}

// The harmonic vowel: its harmonics fall by the source slope asked for, whatever the resonances, and with one
// resonance the harmonic nearest to it is the strongest.
TEST(HarmonicVowel, HarmonicsFollowTheSlopeAndTheResonance) {
  const std::vector<Resonance> one{{1000.0, 80.0}};
  const auto flat = HarmonicVowel(one, 250.0, 250.0, 0.5, 0.0);
  const auto falling = HarmonicVowel(one, 250.0, 250.0, 0.5, -6.0);
  ASSERT_EQ(flat.size(), static_cast<size_t>(0.5 * kRate));
  double strongest = -1e9, strongestAt = 0.0;
  for (int k = 1; k * 250.0 < 5000.0; ++k) {
    const double level = LevelAt(flat, 1000, k * 250.0);
    if (level > strongest) {
      strongest = level;
      strongestAt = k * 250.0;
    }
    // Both sounds are scaled to the same peak, so their levels are compared relative to the first harmonic.
    const double drop = (LevelAt(falling, 1000, k * 250.0) - LevelAt(falling, 1000, 250.0)) -
                        (level - LevelAt(flat, 1000, 250.0));
    EXPECT_NEAR(drop, -6.0 * std::log2(k), 0.3) << "harmonic " << k << ": dB";
  }
  EXPECT_DOUBLE_EQ(strongestAt, 1000.0);
}

// The natural formant sets stay below the top of the rate and widen with frequency and pitch.
TEST(NaturalResonances, FiveOrFewerBelowTheTop_WiderHighUpAndForHigherVoices) {
  for (const Speaker s : {Speaker::Man, Speaker::Woman, Speaker::Child}) {
    for (const auto& vowel : JapaneseVowels(s)) {
      const auto formants = NaturalResonances(s, vowel.f1, vowel.f2, TypicalF0(s));
      ASSERT_GE(formants.size(), 3u) << SpeakerName(s) << " /" << vowel.name << "/";
      ASSERT_LE(formants.size(), 5u);
      for (size_t k = 1; k < formants.size(); ++k) EXPECT_GT(formants[k].frequency, formants[k - 1].frequency);
      EXPECT_LT(formants.back().frequency, 5200.0);
    }
  }
  EXPECT_LT(NaturalBandwidth(1000.0, 120.0), NaturalBandwidth(3000.0, 120.0));
  EXPECT_LT(NaturalBandwidth(1000.0, 120.0), NaturalBandwidth(1000.0, 300.0));
}

}  // namespace
}  // namespace vowelscope::testvoices
