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

// The length of every period of a bare Rosenberg source (no tract), in samples: the flow is the running sum
// of the sound, and each period starts where the flow rises through a tenth of its peak as the glottis opens
// (early in the period, so that a period's length is nearly its own and not half its neighbour's).
std::vector<double> PeriodsOf(const std::vector<int16_t>& sound) {
  std::vector<double> flow(sound.size());
  double sum = 0.0;
  for (size_t n = 0; n < sound.size(); ++n) flow[n] = sum += sound[n];
  const double level = 0.1 * *std::max_element(flow.begin(), flow.end());
  std::vector<double> rises, periods;
  for (size_t n = 1; n < flow.size(); ++n) {
    if (flow[n - 1] < level && flow[n] >= level) {
      rises.push_back(n - 1 + (level - flow[n - 1]) / (flow[n] - flow[n - 1]));
    }
  }
  for (size_t k = 1; k < rises.size(); ++k) periods.push_back(rises[k] - rises[k - 1]);
  return periods;
}

// The pitch's imperfections as a listener's periods show them: jitter spreads the periods by the share asked,
// vibrato swings the pitch by the cents asked, and the drift wanders slowly by the RMS asked, a couple of
// cents at most from one period to the next (1 % jitter moves it by some 17).
TEST(VoiceRecipe, JitterVibratoAndDriftMoveThePeriodsAsAsked) {
  struct Case {
    const char* name;
    double jitter, vibratoCents, driftCents;
    double spread, spreadTolerance;  // relative spread of the periods
    double swing, swingTolerance;    // largest deviation from the steady pitch, cents
    double rms, rmsTolerance;        // RMS deviation from it, cents
  };
  const Case cases[] = {
      {"steady", 0.0, 0.0, 0.0, 0.0, 0.0005, 0.0, 1.0, 0.0, 0.5},
      {"jitter 1 %", 0.01, 0.0, 0.0, 0.01, 0.0015, 0.0, 1e9, 0.0, 1e9},
      {"vibrato 51 cents", 0.0, 51.0, 0.0, 0.0, 1.0, 51.0, 3.0, 51.0 / std::sqrt(2.0), 3.0},
      {"drift 15 cents", 0.0, 0.0, 15.0, 0.0, 1.0, 0.0, 1e9, 15.0, 2.5},
  };
  for (const Case& c : cases) {
    VoiceRecipe recipe;
    recipe.seconds = 5.0;
    recipe.f0Start = recipe.f0End = 110.0;
    recipe.jitter = c.jitter;
    recipe.shimmer = 0.0;
    recipe.vibratoCents = c.vibratoCents;
    recipe.driftCents = c.driftCents;
    recipe.seed = 5;
    const std::vector<double> periods = PeriodsOf(Synthesize(recipe).samples);
    ASSERT_GT(periods.size(), 500u) << c.name;
    double spread = 0.0, swing = 0.0, rms = 0.0, step = 0.0, previous = 0.0;
    for (size_t k = 0; k < periods.size(); ++k) {
      const double relative = periods[k] * 110.0 / kRate - 1.0;
      const double cents = -1200.0 * std::log2(1.0 + relative);
      spread += relative * relative;
      swing = std::max(swing, std::fabs(cents));
      rms += cents * cents;
      if (k > 0) step = std::max(step, std::fabs(cents - previous));
      previous = cents;
    }
    spread = std::sqrt(spread / periods.size());
    rms = std::sqrt(rms / periods.size());
    if (c.vibratoCents == 0.0 && c.driftCents == 0.0) {
      EXPECT_NEAR(spread, c.spread, c.spreadTolerance) << c.name;
    }
    EXPECT_NEAR(swing, c.swing, c.swingTolerance) << c.name << ": cents";
    EXPECT_NEAR(rms, c.rms, c.rmsTolerance) << c.name << ": cents";
    if (c.driftCents > 0.0) {
      EXPECT_LT(step, 3.0) << c.name << ": cents from one period to the next";
    }
  }
}

// Aspiration set by its level: after the tract the noise lies the asked number of dB under the voice, in
// either tract, and it leaves the pulses as they were; without a tract none of it falls where the glottis is
// closed.
TEST(VoiceRecipe, AspirationLiesTheAskedLevelUnderTheVoice_OnlyWhileTheGlottisIsOpen) {
  const VowelTarget a{"a", 750, 1190};
  for (const Family family : {Family::Rosenberg, Family::LfParallel}) {
    for (const bool tract : {true, false}) {
      VoiceRecipe clean = VowelRecipe(family, Speaker::Man, a, 120.0, 110.0, 0.5, 1.0, 9);
      clean.breath = 0.0;
      if (!tract) clean.formants.clear();
      VoiceRecipe breathy = clean;
      breathy.aspirationDb = 25.0;
      const auto x = Synthesize(clean).samples, y = Synthesize(breathy).samples;
      // Both sounds are scaled to one peak: the voice in the breathy one is the clean one times a factor.
      double xy = 0.0, xx = 0.0;
      for (size_t n = 0; n < x.size(); ++n) {
        xy += double(x[n]) * y[n];
        xx += double(x[n]) * x[n];
      }
      const double scale = xy / xx;
      double noise = 0.0, closedNoise = 0.0;
      for (size_t n = 0; n < x.size(); ++n) {
        const double rest = y[n] - scale * x[n];
        noise += rest * rest;
        if (n > 0 && x[n] == 0 && x[n - 1] == 0) closedNoise += rest * rest;
      }
      const char* name = tract ? FamilyName(family) : "no tract";
      if (tract) {
        EXPECT_NEAR(10.0 * std::log10(scale * scale * xx / noise), 25.0, 1.0) << name << ": dB";
      } else if (family == Family::Rosenberg) {
        EXPECT_LT(closedNoise, 0.01 * noise) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vowelscope::testvoices
