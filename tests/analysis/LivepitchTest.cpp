#include "analysis/Livepitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/Notename.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

constexpr unsigned kBlock = kRecordingBlockFrames;

// The settings' defaults: 60 .. 1000 Hz, 35 dB.
void PrepareDefault(LivePitch& pitch) { ASSERT_TRUE(pitch.Prepare(11025, kBlock, 60, 1000, 35.0)); }

// One value per whole block, as the capture thread would deliver them.
std::vector<FZeroValue> Feed(LivePitch& pitch, const std::vector<int16_t>& samples) {
  std::vector<FZeroValue> values;
  for (size_t from = 0; from + kBlock <= samples.size(); from += kBlock) {
    values.push_back(pitch.Next(samples.data() + from, kBlock));
  }
  return values;
}

double Cents(double frequency, double truth) { return 1200.0 * std::log2(frequency / truth); }

struct GlideCase {
  testvoices::Speaker speaker;
  double semitones;  // of the glide over its second
};

class LivePitchGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(LivePitchGlide, EveryBlockFromTheThirdReadsTheGlideWithin20Cents) {
  const GlideCase c = GetParam();
  testvoices::VoiceRecipe recipe;
  recipe.seconds = 1.0;
  recipe.f0Start = testvoices::TypicalF0(c.speaker);
  recipe.f0End = recipe.f0Start * std::pow(2.0, c.semitones / 12.0);
  recipe.formants = testvoices::VowelResonances(c.speaker, 750, 1190);
  const testvoices::Voice voice = testvoices::Synthesize(recipe);

  LivePitch pitch;
  PrepareDefault(pitch);
  const auto values = Feed(pitch, voice.samples);
  double worst = 0.0;
  for (size_t k = 2; k < values.size(); ++k) {
    // The value stands for the frame that ends with block k.
    const double centre = (k + 1) * kBlock - pitch.FrameLength() / 2.0;
    ASSERT_GT(values[k].frequency, 0.0f) << "block " << k << " unvoiced";
    worst = std::max(worst, std::fabs(Cents(values[k].frequency, voice.F0At(centre))));
  }
  EXPECT_LT(worst, 20.0) << "cents, worst block of " << testvoices::SpeakerName(c.speaker);
}

INSTANTIATE_TEST_SUITE_P(Speakers, LivePitchGlide,
                         ::testing::Values(GlideCase{testvoices::Speaker::Man, 7.0}, GlideCase{testvoices::Speaker::Woman, -5.0},
                                           GlideCase{testvoices::Speaker::Child, 4.0}));

TEST(LivePitch, AJumpOfAFifthIsReadWithin20CentsByTheThirdBlockAfterIt) {
  // A held note, then at once a fifth higher: the continuity rule must not hold on to the old pitch.
  for (const auto speaker : {testvoices::Speaker::Man, testvoices::Speaker::Woman, testvoices::Speaker::Child}) {
    testvoices::VoiceRecipe recipe;
    recipe.seconds = 0.5;
    recipe.f0Start = recipe.f0End = testvoices::TypicalF0(speaker);
    recipe.formants = testvoices::VowelResonances(speaker, 480, 1900);
    std::vector<int16_t> samples = testvoices::Synthesize(recipe).samples;
    samples.resize(20 * kBlock);
    recipe.f0Start = recipe.f0End = recipe.f0Start * 1.5;
    recipe.seed = 2;
    const auto second = testvoices::Synthesize(recipe).samples;
    samples.insert(samples.end(), second.begin(), second.end());

    LivePitch pitch;
  PrepareDefault(pitch);
    const auto values = Feed(pitch, samples);
    for (size_t k = 22; k < values.size(); ++k) {
      EXPECT_NEAR(Cents(values[k].frequency, recipe.f0Start), 0.0, 20.0)
          << "cents, block " << k - 20 << " after the jump, " << testvoices::SpeakerName(speaker);
    }
  }
}

TEST(LivePitch, SilenceNoiseAndAFricativeAreUnvoiced) {
  const std::vector<std::vector<int16_t>> sounds = {
      std::vector<int16_t>(11025, 0), testvoices::WhiteNoise(1.0, 3000.0), testvoices::FricativeBurst(1.0, 8000.0)};
  for (size_t s = 0; s < sounds.size(); ++s) {
    LivePitch pitch;
  PrepareDefault(pitch);
    const auto values = Feed(pitch, sounds[s]);
    for (size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(values[k].frequency, 0.0f) << "sound " << s << ", block " << k;
    }
  }
}

TEST(LivePitch, AQuietVoiceBelowThePowerThresholdIsUnvoiced) {
  testvoices::VoiceRecipe recipe;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Man, 750, 1190);
  recipe.peak = 40.0;  // about 25 dB on the 16-bit scale
  LivePitch pitch;
  PrepareDefault(pitch);
  for (const FZeroValue& v : Feed(pitch, testvoices::Synthesize(recipe).samples)) EXPECT_EQ(v.frequency, 0.0f);
}

TEST(LivePitch, AVowelFadingIntoBreathEndsUnvoiced_NotAtItsFormant) {
  // Once the newest block has passed the vowel's last pulse, the frame still holds the pulse's ringing,
  // which correlates almost perfectly at the formant's period: such blocks read 720 .. 740 Hz with
  // scores near 1. The vowels /a/, /u/ and /i/ (the pause's formant is /a/'s), each starting at
  // positions across one block.
  for (const auto& [f1, f2] : {std::pair{753.0, 1385.0}, std::pair{367.0, 1332.0}, std::pair{315.0, 2172.0}}) {
    for (int shift = 0; shift < static_cast<int>(kBlock); shift += 25) {
      const testvoices::FadingVowel v = testvoices::MakeFadingVowel(f1, f2, 0.15 + shift / 11025.0);
      LivePitch pitch;
      PrepareDefault(pitch);
      const auto values = Feed(pitch, v.samples);
      for (size_t k = 0; k < values.size(); ++k) {
        const double blockStart = static_cast<double>(k * kBlock);
        const double after = (blockStart - static_cast<double>(v.lastPulse)) / 11.025;  // ms
        if (after <= 0.0 || !IsVoiced(values[k])) continue;
        // The newest block has passed the last pulse: at most the pulses before it may still be read, at
        // their pitch (within 20 %), and not beyond one longest period searched (1 / 60 Hz).
        EXPECT_NEAR(values[k].frequency, 113.0, 22.6) << "F1 " << f1 << " Hz, starting " << shift
                                                      << " samples later, block " << after << " ms after the last pulse";
        EXPECT_LT(after, 1000.0 / 60.0) << "F1 " << f1 << " Hz, starting " << shift << " samples later: "
                                        << values[k].frequency << " Hz, score " << values[k].score;
      }
    }
  }
}

TEST(LivePitch, ARangeWithoutAWholeLagGivesOnlyUnvoicedBlocks) {
  LivePitch pitch;
  EXPECT_FALSE(pitch.Prepare(11025, kBlock, 8000, 8000, 35.0));
  const std::vector<int16_t> block(kBlock, 1000);
  EXPECT_EQ(pitch.Next(block.data(), kBlock).frequency, 0.0f);
}

TEST(LivePitch, DcHumAndAFloorAloneAreNeverVoiced_AndAManWithADcOffsetReadsHisPitch) {
  // The sounds of a quiet room before anyone speaks, at levels as below a voice peaking at 10000.
  const struct {
    const char* name;
    void (*apply)(testvoices::Conditioned&);
  } rooms[] = {
      {"floor 40 dB down with DC of 1.5 %", [](testvoices::Conditioned& v) { testvoices::AddNoiseFloor(v, 40.0); testvoices::AddDcOffset(v, 0.015); }},
      {"50 Hz hum", [](testvoices::Conditioned& v) { testvoices::AddHum(v, 50.0, 30.0); }},
      {"60 Hz hum over a floor", [](testvoices::Conditioned& v) { testvoices::AddHum(v, 60.0, 30.0); testvoices::AddNoiseFloor(v, 40.0); }},
  };
  for (const auto& room : rooms) {
    testvoices::Conditioned v{std::vector<int16_t>(22050, 0), std::vector<float>(22050, 0.0f), {}};
    v.samples[100] = 10000;
    room.apply(v);
    v.samples[100] = 0;
    LivePitch pitch;
    PrepareDefault(pitch);
    const auto values = Feed(pitch, v.samples);
    for (size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(values[k].frequency, 0.0f) << room.name << ", block " << k << " score " << values[k].score;
    }
  }

  // A man's /a/ at 100 Hz (with 1 % jitter) on an offset of 1.5 % of full scale: every block from the
  // third voiced, within 30 cents, as without the offset (which once drew blocks near 1000 Hz).
  testvoices::VoiceRecipe recipe;
  recipe.seconds = 1.0;
  recipe.f0Start = recipe.f0End = 100.0;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Man, 750, 1190);
  const testvoices::Voice voice = testvoices::Synthesize(recipe);
  testvoices::Conditioned take{voice.samples, voice.f0, {}};
  testvoices::AddDcOffset(take, 0.015);
  LivePitch pitch;
  PrepareDefault(pitch);
  const auto values = Feed(pitch, take.samples);
  for (size_t k = 2; k < values.size(); ++k) {
    ASSERT_GT(values[k].frequency, 0.0f) << "block " << k << " unvoiced";
    EXPECT_LT(std::fabs(Cents(values[k].frequency, 100.0)), 30.0) << "cents, block " << k;
  }
}

TEST(NoteName, NamesTheNearestNoteWithItsCents) {
  const struct {
    double hertz;
    const char* name;
  } cases[] = {
      {440.0, "A4 +0"},        {220.0 * std::pow(2.0, 12.0 / 1200.0), "A3 +12"},
      {261.6256, "C4 +0"},     {277.1826, "C#4 +0"},
      {27.5, "A0 +0"},         {16.3516, "C0 +0"},
      {440.0 * std::pow(2.0, -30.0 / 1200.0), "A4 -30"},
      {440.0 * std::pow(2.0, 60.0 / 1200.0), "A#4 -40"},  // nearer A# than A
      {123.4708, "B2 +0"},     {4186.009, "C8 +0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteName(c.hertz), c.name) << c.hertz << " Hz";
}

TEST(NoteName, UnvoicedAndOutOfRangeFrequenciesHaveNoName) {
  for (const double hertz : {0.0, -440.0, 10.0, 30000.0, std::nan(""), static_cast<double>(INFINITY)}) {
    EXPECT_EQ(NoteName(hertz), "") << hertz << " Hz";
  }
}

}  // namespace
}  // namespace vowelscope
