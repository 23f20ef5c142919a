#include "charts/Timereading.h"

#include <gtest/gtest.h>

#include "analysis/Fzero.h"

namespace vowelscope {
namespace {

// Frames 10 ms apart (110 samples at 11025 Hz), the third one unvoiced; blocks of 275 samples.
TEST(TimeReading, ReadsTheNearestVoicedFrameAndTheNearestBlock) {
  FZeroResult fzero(0.01, 4);
  fzero.values = {FZeroValue{120.0f, 0.9f, 60.0f}, FZeroValue{125.0f, 0.9f, 60.0f}, FZeroValue{300.0f, 0.3f, 40.0f},
                  FZeroValue{130.0f, 0.8f, 60.0f}};
  const std::vector<FormantValue> track = {FormantValue{62.0, 700.0, 1200.0}, FormantValue{0.0, 0.0, 0.0}};
  struct Case {
    uint64_t frame;
    const char* text;
  } cases[] = {
      {0, "0.000 s  F0 120 Hz  F1 700 Hz  F2 1200 Hz  62 dB"},
      {110 + 54, "0.015 s  F0 125 Hz  F1 700 Hz  F2 1200 Hz  62 dB"},  // nearer frame 1 than 2
      {220, "0.020 s  F1 700 Hz  F2 1200 Hz  62 dB"},                  // frame 2 unvoiced: no F0
      {330, "0.030 s  F0 130 Hz"},                                       // block 1 is silence
      {11025, "1.000 s"},                                                // past both tracks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadingText(ReadingAt(c.frame, 11025.0, &fzero, &track)), c.text) << c.frame;
  }
  // Nothing analysed: the time alone.
  EXPECT_EQ(ReadingText(ReadingAt(5512, 11025.0, nullptr, nullptr)), "0.500 s");
}

}  // namespace
}  // namespace vowelscope
