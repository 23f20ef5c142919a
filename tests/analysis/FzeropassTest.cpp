#include "analysis/Fzeropass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Signals.h"
#include "support/Voiceconditions.h"
#include "support/Voicesources.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

using testsignals::MonoFormat;

struct ProgressLog {
  std::vector<ProgressCallbackParams> reports;
  void OnProgress(ProgressCallbackParams& p) { reports.push_back(p); }
};

class FZeroPassTest : public ::testing::Test {
 protected:
  FZeroPassTest() {
    progress.Add(CallbackMethod<ProgressLog, ProgressCallbackParams>(&log, &ProgressLog::OnProgress));
  }

  std::shared_ptr<const FZeroResult> Run(const std::vector<int16_t>& samples) {
    return RunFZeroPass(samples.data(), static_cast<unsigned>(samples.size()), MonoFormat(), settings, progress);
  }

  static bool IsZero(const FZeroValue& v) { return v.frequency == 0.0f && v.score == 0.0f && v.power == 0.0f; }

  FZeroPassSettings settings;  // the defaults: 10 ms, 60 .. 1000 Hz, 35 dB
  ProgressLog log;
  ProgressCallbackContainer progress;
};

TEST_F(FZeroPassTest, SilenceGivesAZeroValueForEveryHop_AndNoProgress) {
  std::vector<int16_t> samples(110250, 0);
  auto result = Run(samples);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->frameShift, 0.01);
  ASSERT_EQ(result->values.size(), 1003u);
  for (const auto& v : result->values) EXPECT_TRUE(IsZero(v));
  EXPECT_TRUE(log.reports.empty());
}

TEST_F(FZeroPassTest, OneLoudBlockIsAnalysedWithItsMargins_AndLandsAtItsHopIndex) {
  std::vector<int16_t> samples(11025, 0);
  // The 11th block loud.
  auto tone = testsignals::Sine(200.0, 8000.0, kRecordingBlockFrames);
  std::copy(tone.begin(), tone.end(), samples.begin() + 10 * kRecordingBlockFrames);
  auto result = Run(samples);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->values.size(), 101u);
  // The stretch 2640 .. 3134 (495 frames) gives 5 values, stored from 2640 / 110 = 24.
  for (size_t i = 0; i < result->values.size(); ++i) {
    EXPECT_EQ(IsZero(result->values[i]), i < 24 || i > 28) << i;
  }
  EXPECT_GT(result->values[26].power, 60.0f);
  EXPECT_NEAR(result->values[26].frequency, 200.0, 1.0) << "Hz: one block of a 200 Hz tone, the frame half in silence";

  // Progress in frames of the whole recording: 24 .. 28 before each frame, 29 at the end.
  ASSERT_EQ(log.reports.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(log.reports[k].minimum, 0);
    EXPECT_EQ(log.reports[k].maximum, 101);
    EXPECT_EQ(log.reports[k].position, 24 + k);
  }
}

TEST_F(FZeroPassTest, ABlockStartsAStretchFromTheThresholdOn) {
  // Mean squares of 3163 (35.0007 dB) and 3162 (34.9993 dB) against the default threshold of 35 dB.
  struct Part {
    int16_t value;
    unsigned count;
  };
  struct {
    const char* name;
    std::vector<Part> parts;
    bool analysed;
  } cases[] = {
      {"mean square 3163", {{55, 209}, {60, 66}}, true},
      {"mean square 3162", {{50, 25}, {51, 110}, {61, 140}}, false},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> samples(5500, 0);
    unsigned at = 2750;
    for (const Part& part : c.parts) {
      for (unsigned i = 0; i < part.count; ++i, ++at) samples[at] = at % 2 ? part.value : -part.value;
    }
    auto result = Run(samples);
    ASSERT_NE(result, nullptr) << c.name;
    EXPECT_EQ(!IsZero(result->values[26]), c.analysed) << c.name;
  }
}

TEST_F(FZeroPassTest, StretchesAreAnalysedWhereTheyLie) {
  // 200 Hz from 1.0 s to 1.5 s and 150 Hz from 3.0 s to the end.
  std::vector<int16_t> samples(4 * 11025, 0);
  auto first = testsignals::Sine(200.0, 6000.0, 5512);
  auto second = testsignals::Sine(147.0, 6000.0, 11025);
  std::copy(first.begin(), first.end(), samples.begin() + 11025);
  std::copy(second.begin(), second.end(), samples.begin() + 3 * 11025);
  auto result = Run(samples);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->values.size(), 401u);
  EXPECT_TRUE(IsZero(result->values[50]));
  EXPECT_NEAR(result->values[125].frequency, 200.0, 0.05) << "Hz";
  EXPECT_TRUE(IsZero(result->values[200]));
  EXPECT_NEAR(result->values[350].frequency, 147.0, 0.05) << "Hz";
  EXPECT_FALSE(IsZero(result->values[400])) << "the last stretch runs to the end";
  int32_t maximum = log.reports.front().maximum;
  for (const auto& r : log.reports) EXPECT_EQ(r.maximum, maximum);
}

TEST_F(FZeroPassTest, AnInvalidRangeEndsThePassWithAZeroResult) {
  settings.minFrequency = 500;
  settings.maxFrequency = 400;
  auto samples = testsignals::Sine(200.0, 8000.0, 11025);
  auto result = Run(samples);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->values.size(), 101u);
  for (const auto& v : result->values) EXPECT_TRUE(IsZero(v));
  EXPECT_TRUE(log.reports.empty());
}

TEST_F(FZeroPassTest, AFrameShiftOfNoSampleGivesAResultWithoutValues) {
  auto samples = testsignals::Sine(200.0, 8000.0, 11025);
  for (int shift : {0, -10}) {
    settings.frameShift = shift;
    auto result = Run(samples);
    ASSERT_NE(result, nullptr) << shift;
    EXPECT_TRUE(result->values.empty()) << shift;
  }
  EXPECT_TRUE(log.reports.empty());
}

TEST_F(FZeroPassTest, AnEmptyRecordingGivesAnEmptyResult) {
  auto result = RunFZeroPass(nullptr, 0, MonoFormat(), settings, progress);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->values.empty());
  std::vector<int16_t> one(1, 20000);
  result = Run(one);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->values.size(), 1u);
}

TEST_F(FZeroPassTest, OtherFrameShiftsSetTheHopAndTheResultsShift) {
  settings.frameShift = 25;  // 275 frames
  auto samples = testsignals::Sine(200.0, 8000.0, 11025);
  auto result = Run(samples);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->frameShift, 0.025);
  ASSERT_EQ(result->values.size(), 41u);  // 11025 / 275 rounded up
  EXPECT_NEAR(result->values[20].frequency, 200.0, 0.05) << "Hz";
}


using Condition = std::function<void(testvoices::Conditioned&)>;

TEST_F(FZeroPassTest, NothingIsDrawnWhereNobodySpeaks) {
  // Two seconds of each, the levels as below a voice peaking at 10000 (a third of full scale).
  const struct {
    const char* name;
    Condition apply;
  } cases[] = {
      {"a noise floor 40 dB down, tilted to the low frequencies", [](auto& v) { testvoices::AddNoiseFloor(v, 40.0); }},
      {"DC of 1.5 % of full scale over a floor", [](auto& v) { testvoices::AddNoiseFloor(v, 45.0); testvoices::AddDcOffset(v, 0.015); }},
      {"50 Hz hum with its harmonics", [](auto& v) { testvoices::AddHum(v, 50.0, 30.0); }},
      {"60 Hz hum over a floor", [](auto& v) { testvoices::AddHum(v, 60.0, 30.0); testvoices::AddNoiseFloor(v, 40.0); }},
      {"breath", [](auto& v) { testvoices::AddBreath(v, 20.0); }},
  };
  for (const auto& c : cases) {
    testvoices::Conditioned v{std::vector<int16_t>(22050, 0), std::vector<float>(22050, 0.0f), {}};
    v.samples[11025] = 10000;  // the reference peak the conditions' levels are given against
    c.apply(v);
    v.samples[11025] = 0;
    auto result = Run(v.samples);
    ASSERT_NE(result, nullptr);
    for (size_t i = 0; i < result->values.size(); ++i) {
      EXPECT_FALSE(IsVoiced(result->values[i])) << c.name << ": frame " << i << " at " << result->values[i].frequency
                                             << " Hz, score " << result->values[i].score;
    }
  }
}

// Words of 0.5 s with pauses of 0.3 s from the rising vowels of a speaker, through a condition: the share
// of frames in the words drawn, of frames in the pauses drawn, and of drawn word frames more than 20 % off.
struct TakeFigures {
  double found = 0.0, drawnInPauses = 0.0, gross = 0.0;
};

TakeFigures Measure(const FZeroResult& result, const std::vector<float>& truth) {
  unsigned words = 0, found = 0, pauses = 0, drawn = 0, gross = 0;
  for (size_t i = 0; i < result.values.size(); ++i) {
    const size_t centre = i * 110;
    if (centre < 183 || centre + 183 >= truth.size()) continue;
    bool voiced = false, pause = false;
    for (size_t n = centre - 183; n <= centre + 183; ++n) (truth[n] > 0.0f ? voiced : pause) = true;
    if (voiced == pause) continue;  // across a word's edge
    const FZeroValue& v = result.values[i];
    if (pause) {
      ++pauses;
      drawn += IsVoiced(v) ? 1 : 0;
      continue;
    }
    ++words;
    if (!IsVoiced(v)) continue;
    ++found;
    if (std::fabs(v.frequency / truth[centre] - 1.0) > 0.2) ++gross;
  }
  return {100.0 * found / std::max(1u, words), 100.0 * drawn / std::max(1u, pauses), 100.0 * gross / std::max(1u, found)};
}

TEST_F(FZeroPassTest, WordsAreDrawnAndPausesNot_ThroughTheConditionsOfRealRecordings) {
  const struct {
    const char* name;
    Condition apply;
    double minFound, maxGross;  // per cent
  } cases[] = {
      {"a floor 35 dB below the peak", [](auto& v) { testvoices::AddNoiseFloor(v, 35.0); }, 95.0, 0.5},
      {"DC 1.5 %", [](auto& v) { testvoices::AddNoiseFloor(v, 50.0); testvoices::AddDcOffset(v, 0.015); }, 95.0, 0.5},
      {"60 Hz hum", [](auto& v) { testvoices::AddNoiseFloor(v, 50.0); testvoices::AddHum(v, 60.0, 30.0); }, 95.0, 0.5},
      {"white noise at 10 dB SNR", [](auto& v) { testvoices::AddWhiteNoise(v, 10.0); }, 93.0, 0.5},
      {"a phone line", [](auto& v) { testvoices::AddNoiseFloor(v, 50.0); testvoices::PhoneBand(v); }, 95.0, 4.0},
  };
  for (double f0 : {100.0, 200.0}) {
    const testvoices::Voice voice = testvoices::RisingVowels(f0, 0.4, 3);
    for (const auto& c : cases) {
      testvoices::Conditioned take{voice.samples, voice.f0, {}};
      testvoices::InsertPauses(take, 0.5, 0.3);
      c.apply(take);
      auto result = Run(take.samples);
      ASSERT_NE(result, nullptr);
      const TakeFigures f = Measure(*result, take.f0);
      EXPECT_GE(f.found, c.minFound) << "% of word frames drawn, " << f0 << " Hz, " << c.name;
      EXPECT_EQ(f.drawnInPauses, 0.0) << "% of pause frames drawn, " << f0 << " Hz, " << c.name;
      EXPECT_LE(f.gross, c.maxGross) << "% of drawn frames more than 20 % off, " << f0 << " Hz, " << c.name;
    }
  }
}

TEST_F(FZeroPassTest, AManThroughAPhoneLineIsNotReadAtTwiceOrThreeTimesHisPitch) {
  // The LF source's harmonics fall off faster than the Rosenberg pulse's: through 300 .. 3400 Hz a man
  // rising from 100 Hz keeps little but his third harmonic and the ones above, whose period correlates
  // nearly as well as his own (it was taken in 6 % of the frames).
  const testvoices::Voice voice =
      testvoices::RisingVowels(testvoices::Family::LfCascade, testvoices::Speaker::Man, 100.0, 126.0, 0.9, 100);
  testvoices::Conditioned take{voice.samples, voice.f0, {}};
  testvoices::InsertPauses(take, 0.6, 0.4);
  testvoices::AddNoiseFloor(take, 50.0);
  testvoices::PhoneBand(take);
  auto result = Run(take.samples);
  ASSERT_NE(result, nullptr);
  const TakeFigures f = Measure(*result, take.f0);
  EXPECT_GE(f.found, 97.0) << "% of word frames drawn";
  EXPECT_LE(f.gross, 1.0) << "% of drawn frames more than 20 % off";
}

TEST_F(FZeroPassTest, AVowelFadingIntoBreathEndsUnvoiced_NotAtItsFormant) {
  // The frame after the last pulse still holds that pulse's ringing at its start, some 20 dB above the
  // breath; the ringing correlates almost perfectly at the formant's period, and such frames were drawn
  // at 720 .. 740 Hz with scores near 1. The vowels /a/, /u/ and /i/ (the pause's formant is /a/'s), each
  // ending at eleven positions across one hop.
  for (const auto& [f1, f2] : {std::pair{753.0, 1385.0}, std::pair{367.0, 1332.0}, std::pair{315.0, 2172.0}}) {
    for (int shift = 0; shift < 110; shift += 5) {
      const testvoices::FadingVowel v = testvoices::MakeFadingVowel(f1, f2, 0.15 + shift / 11025.0);
      auto result = Run(v.samples);
      ASSERT_NE(result, nullptr);
      for (size_t i = 0; i < result->values.size(); ++i) {
        const FZeroValue& value = result->values[i];
        const double centre = static_cast<double>(i) * 110.0;
        const double after = (centre - static_cast<double>(v.lastPulse)) / 11.025;  // ms
        const std::string where = "F1 " + std::to_string(static_cast<int>(f1)) + " Hz, starting " +
                                  std::to_string(shift) + " samples later, frame " + std::to_string(after) +
                                  " ms after the last pulse: " + std::to_string(value.frequency) + " Hz, score " +
                                  std::to_string(value.score);
        if (centre >= static_cast<double>(v.voiceFrom) + 330.0 && centre + 330.0 <= static_cast<double>(v.lastPulse)) {
          // The steady vowel, its ramps and their neighbouring frames aside: drawn within 1 %.
          EXPECT_TRUE(IsVoiced(value)) << where;
          EXPECT_NEAR(value.frequency, 113.0, 1.13) << where;
        } else if (after > 0.0 && IsVoiced(value)) {
          // A frame whose centre has passed the last pulse may still show the pulses before it, at their
          // pitch (within 20 %), but not beyond one longest period searched (1 / 60 Hz).
          EXPECT_NEAR(value.frequency, 113.0, 22.6) << where;
          EXPECT_LT(after, 1000.0 / 60.0) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vowelscope
