#include "analysis/Formantanalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/Windowfunction.h"
#include "Formanttrack.h"
#include "Signals.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

using testsignals::Formant;

constexpr unsigned kBlock = kRecordingBlockFrames;

// The analyzer as the live path configures it: 11025 Hz, order 16, 500 Hz, 0.98.
class FormantAnalyzerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analyzer.SetSampleRate(11025);
    analyzer.SetOrder(16);
    analyzer.SetMaxBandwidth(500.0);
    analyzer.SetPreEmphasis(0.98);
    ASSERT_TRUE(analyzer.Prepare(kBlock));
  }

  // Hann-weighted block of samples starting at `from`.
  static std::vector<double> Block(const std::vector<int16_t>& samples, unsigned from) {
    std::vector<double> frame(kBlock);
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * samples[from + i];
    return frame;
  }

  FormantAnalyzer analyzer;
  double power = 0.0;
  double frequencies[8] = {};
  double bandwidths[8] = {};
};

TEST_F(FormantAnalyzerTest, SyntheticVowelsGiveTheirResonancesAsF1AndF2) {
  struct {
    const char* name;
    Formant f1, f2;
  } vowels[] = {
      {"a", {700, 80}, {1200, 100}},
      {"i", {300, 60}, {2300, 120}},
      {"u", {350, 60}, {900, 90}},
  };
  for (const auto& v : vowels) {
    auto samples = testsignals::Vowel(120.0, {v.f1, v.f2}, 11025);
    for (unsigned from : {2750u, 5500u, 8250u}) {
      auto frame = Block(samples, from);
      ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
      EXPECT_NEAR(frequencies[0], v.f1.frequency, 0.05 * v.f1.frequency) << v.name << " F1 Hz at " << from;
      EXPECT_NEAR(frequencies[1], v.f2.frequency, 0.05 * v.f2.frequency) << v.name << " F2 Hz at " << from;
      EXPECT_GT(power, 40.0) << v.name;
      EXPECT_LT(power, 90.3) << v.name;
    }
  }
}

TEST_F(FormantAnalyzerTest, PowerIsTheMeanSquareOfThePreEmphasisedFrameInDecibels) {
  // A constant frame of 100: after pre-emphasis the first sample stays 100, the rest are 2.
  std::vector<double> frame(kBlock, 100.0);
  ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
  const double meanSquare = (100.0 * 100.0 + (kBlock - 1) * 2.0 * 2.0) / kBlock;
  EXPECT_NEAR(power, 10.0 * std::log10(meanSquare), 1e-9);
}

TEST_F(FormantAnalyzerTest, SilenceGivesPowerZeroAndNoFormants) {
  std::vector<double> frame(kBlock, 0.0);
  frequencies[0] = frequencies[1] = bandwidths[0] = 99.0;
  ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
  EXPECT_EQ(power, 0.0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(frequencies[i], 0.0) << i;
    EXPECT_EQ(bandwidths[i], 0.0) << i;
  }
}

TEST_F(FormantAnalyzerTest, TheBandwidthLimitIsStrict_AndMissingFormantsAreZero) {
  // One vowel, analysed with limits just around the bandwidth its F1 came out with.
  auto samples = testsignals::Vowel(120.0, {{700, 80}, {1200, 100}}, 11025);
  auto frame = Block(samples, 5500);
  ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
  const double f1 = frequencies[0], b1 = bandwidths[0];
  ASSERT_GT(b1, 1.0);

  analyzer.SetMaxBandwidth(b1);
  ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
  EXPECT_NE(frequencies[0], f1) << "a bandwidth equal to the limit is not a formant";

  analyzer.SetMaxBandwidth(std::nextafter(b1, 1e9));
  ASSERT_TRUE(analyzer.Analyze(frame.data(), power, frequencies, bandwidths));
  EXPECT_EQ(frequencies[0], f1);
  EXPECT_EQ(bandwidths[0], b1);
  EXPECT_EQ(frequencies[1], 0.0) << "F2 is wider than the limit: only one formant qualifies";
  EXPECT_EQ(bandwidths[1], 0.0);
}

TEST(FormantAnalyzer, UnpreparedOrChangedOrderReportsNothing) {
  FormantAnalyzer analyzer;
  std::vector<double> frame(kBlock, 1000.0);
  double power = 5.0, f[8], b[8];
  std::fill(f, f + 8, 7.0);
  EXPECT_FALSE(analyzer.Analyze(frame.data(), power, f, b));
  EXPECT_EQ(power, 0.0);
  EXPECT_EQ(f[0], 0.0);

  ASSERT_TRUE(analyzer.Prepare(kBlock));
  analyzer.SetOrder(18);  // the arrays are sized for 16
  EXPECT_FALSE(analyzer.Analyze(frame.data(), power, f, b));
  analyzer.SetOrder(16);
  EXPECT_TRUE(analyzer.Analyze(frame.data(), power, f, b));
  analyzer.Release();
  EXPECT_FALSE(analyzer.Analyze(frame.data(), power, f, b));

  analyzer.SetOrder(-1);
  EXPECT_FALSE(analyzer.Prepare(kBlock));
}

TEST(FormantAnalyzer, OrderZeroReportsPowerOnly) {
  FormantAnalyzer analyzer;
  analyzer.SetSampleRate(11025);
  analyzer.SetOrder(0);
  ASSERT_TRUE(analyzer.Prepare(kBlock));
  std::vector<double> frame(kBlock, 0.0);
  frame[10] = 1000.0;
  double power = 0.0, f[2] = {9, 9}, b[2] = {9, 9};
  EXPECT_TRUE(analyzer.Analyze(frame.data(), power, f, b));
  EXPECT_GT(power, 0.0);
  EXPECT_EQ(f[0], 9.0) << "an order of 0 has no output entries";
}

}  // namespace
}  // namespace vowelscope

namespace vowelscope {
namespace {

// The automatic analysis as the Engine runs it by default, on the five Japanese vowels of men, women and
// children: the median over a second of 25 ms blocks, against the resonators the voice went through.
TEST(FormantAnalyzerAuto, VowelsOfMenWomenAndChildrenWithinTheirTolerances) {
  FormantAnalyzer analyzer;
  ASSERT_TRUE(formanttest::PrepareAsRecording(analyzer));
  double f1Sum = 0.0, f2Sum = 0.0;
  int vowels = 0;
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    for (const auto& vowel : testvoices::JapaneseVowels(speaker)) {
      testvoices::VoiceRecipe recipe;
      recipe.f0Start = recipe.f0End = testvoices::TypicalF0(speaker);
      recipe.formants = testvoices::VowelResonances(speaker, vowel.f1, vowel.f2);
      recipe.seed = 3 + vowels;
      const auto voice = testvoices::Synthesize(recipe);
      std::vector<double> f1s, f2s;
      for (unsigned from = kBlock; from + 2 * kBlock <= voice.samples.size(); from += kBlock) {
        std::vector<double> frame(kBlock);
        for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
        double power = 0.0, f[8], b[8];
        ASSERT_TRUE(analyzer.Analyze(frame.data(), power, f, b));
        f1s.push_back(f[0]);
        f2s.push_back(f[1]);
      }
      std::nth_element(f1s.begin(), f1s.begin() + f1s.size() / 2, f1s.end());
      std::nth_element(f2s.begin(), f2s.begin() + f2s.size() / 2, f2s.end());
      const double f1Error = 100.0 * std::fabs(f1s[f1s.size() / 2] / vowel.f1 - 1.0);
      const double f2Error = 100.0 * std::fabs(f2s[f2s.size() / 2] / vowel.f2 - 1.0);
      EXPECT_LE(f1Error, 10.0) << testvoices::SpeakerName(speaker) << " /" << vowel.name << "/ F1 error in per cent";
      EXPECT_LE(f2Error, 4.0) << testvoices::SpeakerName(speaker) << " /" << vowel.name << "/ F2 error in per cent";
      f1Sum += f1Error;
      f2Sum += f2Error;
      ++vowels;
    }
  }
  EXPECT_LE(f1Sum / vowels, 4.0) << "mean F1 error in per cent";
  EXPECT_LE(f2Sum / vowels, 1.5) << "mean F2 error in per cent";
}

// The vowels whose F1 and F2 lie within a few harmonics of each other (/a/, /u/, /o/) of women and children,
// from voices of more than one making: the Rosenberg pulse through four resonances, and the LF source
// (modal to breathy) through five resonances with natural bandwidths, in cascade and in parallel with
// random levels. A single model per block read some of them with F1 and F2 merged, F3 as F2 or F1 on the
// first harmonic (a breathier woman's /a/ 14 % low). The median over the middle of 0.6 s as the pitch falls
// by 6 %.
TEST(FormantAnalyzerAuto, BackVowelsOfWomenAndChildrenFromSeveralSourcesWithinTenPerCent) {
  struct Case {
    testvoices::Family family;
    testvoices::Speaker speaker;
    double f0;
    double rd;
  };
  const Case cases[] = {
      {testvoices::Family::Rosenberg, testvoices::Speaker::Woman, 220.0, 1.0},
      {testvoices::Family::Rosenberg, testvoices::Speaker::Child, 260.0, 1.0},
      {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 200.0, 0.8},
      {testvoices::Family::LfCascade, testvoices::Speaker::Woman, 250.0, 1.3},
      {testvoices::Family::LfCascade, testvoices::Speaker::Child, 260.0, 1.3},
      {testvoices::Family::LfParallel, testvoices::Speaker::Woman, 200.0, 1.3},
  };
  for (const Case& c : cases) {
    for (const auto& vowel : testvoices::JapaneseVowels(c.speaker)) {
      if (vowel.name != std::string("a") && vowel.name != std::string("u") && vowel.name != std::string("o")) continue;
      const auto recipe = testvoices::VowelRecipe(c.family, c.speaker, vowel, c.f0 * 1.03, c.f0 * 0.97, 0.6, c.rd,
                                                  static_cast<unsigned>(vowel.f1));
      const auto [f1, f2] = formanttest::MiddleMedians(formanttest::BlockTrack(testvoices::Synthesize(recipe).samples));
      const std::string what = std::string(testvoices::FamilyName(c.family)) + " " +
                               testvoices::SpeakerName(c.speaker) + " /" + vowel.name + "/ at " +
                               std::to_string(static_cast<int>(c.f0)) + " Hz, Rd x10 " +
                               std::to_string(static_cast<int>(10.0 * c.rd));
      EXPECT_NEAR(f1, vowel.f1, 0.10 * vowel.f1) << what << ": F1 Hz (10 %)";
      EXPECT_NEAR(f2, vowel.f2, 0.10 * vowel.f2) << what << ": F2 Hz (10 %)";
    }
  }
}

// A man's five vowels from a somewhat breathy LF source (Rd 1.6) in white noise 30 dB below the voice: the
// noise fills the top of the spectrum, and the low path's further lift raised it until its poles crowded F1
// out (/i/ read at its F2, 650 % high) or merged F1 with F2 (/o/ with F2 at 2400 Hz). The median over the
// middle of 0.6 s, within 15 %.
TEST(FormantAnalyzerAuto, AMansVowelsInWhiteNoiseKeepF1AndF2) {
  for (const double f0 : {100.0, 120.0}) {
    for (const auto& vowel : testvoices::JapaneseVowels(testvoices::Speaker::Man)) {
      const auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, testvoices::Speaker::Man, vowel,
                                                  f0 * 1.03, f0 * 0.97, 0.6, 1.6, static_cast<unsigned>(vowel.f1));
      const auto voice = testvoices::Synthesize(recipe);
      testvoices::Conditioned noisy{voice.samples, voice.f0, {}};
      testvoices::AddWhiteNoise(noisy, 30.0);
      const auto [f1, f2] = formanttest::MiddleMedians(formanttest::BlockTrack(noisy.samples));
      const std::string what = std::string("/") + vowel.name + "/ at " + std::to_string(static_cast<int>(f0)) + " Hz";
      EXPECT_NEAR(f1, vowel.f1, 0.15 * vowel.f1) << what << ": F1 Hz (15 %)";
      EXPECT_NEAR(f2, vowel.f2, 0.15 * vowel.f2) << what << ": F2 Hz (15 %)";
    }
  }
}

// A 2-second /a/ -> /i/ glide of each speaker, the pitch rising by 10 %: the track follows the resonators
// block by block and does not jump between analyses (a jump: F1 or F2 more than 15 % from the last block).
TEST(FormantAnalyzerAuto, AVowelGlideIsFollowedWithoutJumps) {
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    FormantAnalyzer analyzer;
    analyzer.SetSampleRate(11025);
    analyzer.SetOrder(16);
    analyzer.SetMaxBandwidth(500.0);
    analyzer.SetAutoOrder(true);
    ASSERT_TRUE(analyzer.Prepare(kBlock));
    const auto vowels = testvoices::JapaneseVowels(speaker);
    testvoices::VoiceRecipe recipe = testvoices::VowelGlide(speaker, vowels[0], vowels[1], 2.0);
    recipe.seed = 5;
    const auto voice = testvoices::Synthesize(recipe);
    int jumps = 0;
    double last1 = 0.0, last2 = 0.0;
    for (unsigned from = kBlock; from + kBlock <= voice.samples.size(); from += kBlock) {
      std::vector<double> frame(kBlock);
      for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
      double power = 0.0, f[8], b[8];
      ASSERT_TRUE(analyzer.Analyze(frame.data(), power, f, b));
      const double centre = from + kBlock / 2.0;
      EXPECT_NEAR(f[0], voice.F1At(centre), 0.12 * voice.F1At(centre))
          << testvoices::SpeakerName(speaker) << " F1 Hz (12 %) at " << from;
      EXPECT_NEAR(f[1], voice.F2At(centre), 0.05 * voice.F2At(centre))
          << testvoices::SpeakerName(speaker) << " F2 Hz (5 %) at " << from;
      if (last1 > 0.0) jumps += std::fabs(f[0] / last1 - 1.0) > 0.15 || std::fabs(f[1] / last2 - 1.0) > 0.15;
      last1 = f[0];
      last2 = f[1];
    }
    EXPECT_LE(jumps, 1) << testvoices::SpeakerName(speaker) << ": blocks where F1 or F2 moved by more than 15 %";
  }
}

// The same glide from a natural glottal source (LF, Rd 1.3) through five resonances with natural widths. Two
// models read such a voice's F1 about a harmonic apart, a woman's F1 the four-resonance fit a harmonic low
// with a broad F2; when the choice took them in turns from block to block, her trail jumped three times.
TEST(FormantAnalyzerAuto, AGlideFromANaturalSourceDoesNotJumpBetweenModels) {
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    const auto vowels = testvoices::JapaneseVowels(speaker);
    const auto voice = testvoices::Synthesize(testvoices::NaturalVowelGlide(speaker, vowels[0], vowels[1], 2.0, 1.3));
    const auto track = formanttest::BlockTrack(voice.samples);
    ASSERT_GT(track.size(), 70u);
    const char* name = testvoices::SpeakerName(speaker);
    for (size_t k = 1; k < track.size() && (k + 1) * kBlock <= voice.samples.size(); ++k) {
      const double centre = (k + 0.5) * kBlock;
      EXPECT_NEAR(track[k].f1, voice.F1At(centre), 0.2 * voice.F1At(centre)) << name << " F1 Hz (20 %), block " << k;
      EXPECT_NEAR(track[k].f2, voice.F2At(centre), 0.2 * voice.F2At(centre)) << name << " F2 Hz (20 %), block " << k;
      if (k < 2) continue;
      EXPECT_NEAR(track[k].f1, track[k - 1].f1, 0.15 * track[k - 1].f1) << name << " F1 Hz moved > 15 %, block " << k;
      EXPECT_NEAR(track[k].f2, track[k - 1].f2, 0.15 * track[k - 1].f2) << name << " F2 Hz moved > 15 %, block " << k;
    }
  }
}

// With the automatic order off nothing changes: the same analyzer without the flag gives the same bits.
TEST(FormantAnalyzerAuto, OffIsTheFixedOrderAnalysisBitForBit) {
  FormantAnalyzer fixed, switchedOff;
  for (FormantAnalyzer* a : {&fixed, &switchedOff}) {
    a->SetSampleRate(11025);
    a->SetOrder(16);
    a->SetMaxBandwidth(500.0);
  }
  switchedOff.SetAutoOrder(true);
  switchedOff.SetAutoOrder(false);
  ASSERT_TRUE(fixed.Prepare(kBlock));
  ASSERT_TRUE(switchedOff.Prepare(kBlock));
  testvoices::VoiceRecipe recipe;
  recipe.f0Start = 290.0;
  recipe.f0End = 200.0;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Child, 990, 1584);
  const auto voice = testvoices::Synthesize(recipe);
  for (unsigned from = 0; from + kBlock <= voice.samples.size(); from += kBlock) {
    std::vector<double> frame(kBlock);
    for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[from + i];
    double p1 = 0, p2 = 0, f1[8], b1[8], f2[8], b2[8];
    fixed.Analyze(frame.data(), p1, f1, b1);
    switchedOff.Analyze(frame.data(), p2, f2, b2);
    EXPECT_EQ(p1, p2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f1[i], f2[i]) << "block at " << from;
  }
}

// Silence still gives power 0 and no formants; the power of a voiced block is that of the fixed analysis.
TEST(FormantAnalyzerAuto, SamePowerAndZeroConventionsAsTheFixedAnalysis) {
  FormantAnalyzer fixed, automatic;
  for (FormantAnalyzer* a : {&fixed, &automatic}) a->SetSampleRate(11025);
  automatic.SetAutoOrder(true);
  ASSERT_TRUE(fixed.Prepare(kBlock));
  ASSERT_TRUE(automatic.Prepare(kBlock));
  std::vector<double> silence(kBlock, 0.0);
  double power = 5.0, f[8], b[8];
  std::fill(f, f + 8, 9.0);
  ASSERT_TRUE(automatic.Analyze(silence.data(), power, f, b));
  EXPECT_EQ(power, 0.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], 0.0) << i;

  testvoices::VoiceRecipe recipe;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Woman, 850, 1400);
  const auto voice = testvoices::Synthesize(recipe);
  std::vector<double> frame(kBlock);
  for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * voice.samples[2000 + i];
  double fixedPower = 0.0;
  fixed.Analyze(frame.data(), fixedPower, f, b);
  automatic.Analyze(frame.data(), power, f, b);
  EXPECT_NEAR(power, fixedPower, 1e-9) << "dB";
  EXPECT_GT(f[0], 1.0);
  for (int i = 1; i < 8; ++i) {
    if (f[i] != 0.0) {
      EXPECT_GT(f[i], f[i - 1]) << "ascending";
    }
  }
}

}  // namespace
}  // namespace vowelscope
