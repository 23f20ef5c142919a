// The analysis of a whole take: one formant value per block however the take ends, one F0 frame per
// hop, and its progress as one scale over both stages. That it gives a recording's tracks exactly is
// checked against the Engine's recording in the engine tests.

#include "analysis/Takeanalysis.h"

#include <gtest/gtest.h>

#include <vector>

#include "Formanttrack.h"
#include "base/Stagedprogress.h"
#include "sound/Recordingformat.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

// Keeps a copy of every report the progress container hands on, in the order they came, so the
// test can check the whole scale after the analysis returns.
struct ProgressLog {
  std::vector<ProgressCallbackParams> reports;
  void OnProgress(ProgressCallbackParams& p) { reports.push_back(p); }
};

// Both counts are ceilings, so a block or hop the take only starts still gets its value: 100
// samples give one block and (100 + 109) / 110 = 1 F0 frame, an empty take gives none of either.
TEST(TakeAnalysisTest, EveryBlockAndHopOfTheTake_HasItsValue_ThoughTheTakeEndsInsideOne) {
  struct Case {
    const char* name;
    size_t samples;
  };
  const std::vector<Case> cases = {
      {"empty", 0},
      {"less than a block", 100},
      {"one block", kRecordingBlockFrames},
      {"a block and one sample", kRecordingBlockFrames + 1},
      {"a second and a bit", kRecordingRate + 13},
  };
  // Each case reads a prefix of this one voice, so it must reach past the longest case.
  const std::vector<int16_t> voice = testvoices::HeldVowels(testvoices::Speaker::Man, 0.6);
  ASSERT_GE(voice.size(), kRecordingRate + 13);
  TakeAnalysisSettings settings;
  settings.formant = formanttest::DefaultBlockSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The span only views the first c.samples of voice; nothing is copied.
    const std::span<const int16_t> samples(voice.data(), c.samples);
    const std::optional<TakeAnalysis> analysis = AnalyseTake(samples, settings);
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(analysis->formantTrack.size(), (c.samples + kRecordingBlockFrames - 1) / kRecordingBlockFrames);
    ASSERT_NE(analysis->fzero, nullptr);
    EXPECT_EQ(analysis->fzero->frameShift, 0.01);
    EXPECT_EQ(analysis->fzero->values.size(), (c.samples + 109) / 110) << "10 ms hops of 110 samples";
  }
}

TEST(TakeAnalysisTest, Progress_IsOneScaleThatOnlyRises_OverTheBlocksAndTheF0Pass) {
  // The scale is checked the same way whether the F0 pass runs on the same core as the blocks or
  // beside them.
  for (const TakeAnalysisCores cores : {TakeAnalysisCores::One, TakeAnalysisCores::Two}) {
    SCOPED_TRACE(cores == TakeAnalysisCores::One ? "one core" : "two cores");
    ProgressLog log;
    ProgressCallbackContainer progress;
    progress.Add(CallbackMethod<ProgressLog, ProgressCallbackParams>(&log, &ProgressLog::OnProgress));
    TakeAnalysisSettings settings;
    settings.formant = formanttest::DefaultBlockSettings();
    ASSERT_TRUE(AnalyseTake(testvoices::HeldVowels(testvoices::Speaker::Woman, 0.5), settings, &progress, cores));
    // More than 20 reports, so the checks below cover a real run of steps and not just a start and
    // an end.
    ASSERT_GT(log.reports.size(), 20u);
    EXPECT_LT(log.reports.front().position, StagedProgress::kScale / 10) << "starts near 0";
    EXPECT_EQ(log.reports.back().position, StagedProgress::kScale) << "ends full";
    for (size_t i = 0; i < log.reports.size(); ++i) {
      ASSERT_EQ(log.reports[i].maximum, StagedProgress::kScale) << "report " << i;
      if (i > 0) {
        // Strictly greater: a report that repeats the last position fails too, not only one that
        // falls back.
        ASSERT_GT(log.reports[i].position, log.reports[i - 1].position) << "report " << i;
      }
    }
  }
}

TEST(TakeAnalysisTest, TheF0PassBesideTheBlocks_GivesTheTracksOfOneCore_BitForBit) {
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
  };
  std::vector<int16_t> paused = testvoices::HeldVowels(testvoices::Speaker::Child, 0.4);
  // Half a second of zeros goes into the middle of the child's vowels, so the tracks cross voice,
  // silence and voice again.
  paused.insert(paused.begin() + static_cast<std::ptrdiff_t>(paused.size() / 2), kRecordingRate / 2, 0);
  const std::vector<Case> cases = {
      {"empty", {}},
      {"less than a block", std::vector<int16_t>(100, 1000)},
      {"a man's vowels", testvoices::HeldVowels(testvoices::Speaker::Man, 0.4)},
      {"a child's vowels about a pause", paused},
  };
  TakeAnalysisSettings settings;
  settings.formant = formanttest::DefaultBlockSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No progress container is passed here, so nothing reports and only the tracks are compared.
    const std::optional<TakeAnalysis> one = AnalyseTake(c.samples, settings, nullptr, TakeAnalysisCores::One);
    const std::optional<TakeAnalysis> two = AnalyseTake(c.samples, settings, nullptr, TakeAnalysisCores::Two);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->formantTrack.size(), one->formantTrack.size());
    for (size_t i = 0; i < one->formantTrack.size(); ++i) {
      const FormantValue& a = one->formantTrack[i];
      const FormantValue& b = two->formantTrack[i];
      // Compared with == rather than a tolerance: running the F0 pass on a second core must not
      // change a single bit of any block's power or formants.
      ASSERT_TRUE(a.power == b.power && a.f1 == b.f1 && a.f2 == b.f2) << "block " << i;
    }
    ASSERT_NE(two->fzero, nullptr);
    EXPECT_EQ(two->fzero->frameShift, one->fzero->frameShift);
    ASSERT_EQ(two->fzero->values.size(), one->fzero->values.size());
    for (size_t i = 0; i < one->fzero->values.size(); ++i) {
      const FZeroValue& a = one->fzero->values[i];
      const FZeroValue& b = two->fzero->values[i];
      // Frame by frame, every field of the F0 track must also match exactly, after the frame shift
      // and frame count already agreed.
      ASSERT_TRUE(a.frequency == b.frequency && a.score == b.score && a.power == b.power) << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace vowelscope
