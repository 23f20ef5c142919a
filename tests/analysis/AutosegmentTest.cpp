/*
 * Checks AutoSegment, which splits a recording into stretches of voice block by block. A
 * segmentation is attached to a stream, with its block levels either measured at attach time or
 * read when a search runs, and FindSegment is then called again and again from the end of the
 * previous stretch. The tests build recordings from patterns of loud and silent blocks. They trace
 * the default margin of 2205 frames on each side, the bridging of pauses of up to five blocks, the
 * dropping of runs shorter than 1102 frames, the two thresholds, the dBFS levels of each sample
 * format, and the failures.
 */
#include "analysis/Autosegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Signals.h"
#include "sound/Soundmemorystream.h"
#include "sound/Recordingformat.h"

namespace vowelscope {
namespace {

using testsignals::MonoFormat;

// Every frame count below is a multiple of this block length, which is 275 frames by the counts in
// the blip test.
constexpr unsigned kBlock = kRecordingBlockFrames;
constexpr int16_t kLoud = 3277;  // -20 dBFS
// About 90.3 dB, the level of a mean square of 1 below 16-bit full scale; the level tests expect
// it as the floor.
const double kFullScale16 = 20.0 * std::log10(32768.0);

// A 16-bit recording described block by block: 'L' loud (-20 dBFS), '.' silent.
std::vector<int16_t> Blocks(const std::string& pattern) {
  // Blocks stay zero unless marked 'L'. Any other letter, such as the hysteresis test's 'm', is
  // left silent for the caller to fill.
  std::vector<int16_t> samples(pattern.size() * kBlock, 0);
  for (size_t b = 0; b < pattern.size(); ++b) {
    if (pattern[b] == 'L') testsignals::FillSquare(samples, static_cast<unsigned>(b * kBlock), kBlock, kLoud);
  }
  return samples;
}

std::string Repeat(char c, int n) { return std::string(n, c); }

// Start and length in frames. operator== and operator<< let gtest compare vectors of them and
// print them, for example as 545+9910.
struct Stretch {
  unsigned start, length;
  bool operator==(const Stretch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stretch& s) { return out << s.start << "+" << s.length; }

// Every stretch from 0 onward, once with levels measured at attach time and once read from the stream;
// the two must agree.
std::vector<Stretch> AllStretches(std::vector<int16_t>& samples, void (*configure)(AutoSegment&) = nullptr) {
  // Indexed by `stored`: found[1] holds the run with stored levels, found[0] the run with levels
  // read from the stream.
  std::vector<Stretch> found[2];
  for (bool stored : {true, false}) {
    SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), MonoFormat());
    AutoSegment segmentation;
    if (configure) configure(segmentation);
    EXPECT_TRUE(segmentation.Attach(view, stored));
    unsigned from = 0, start = 0, length = 0;
    // The cap of 20 ends a search loop that keeps returning stretches. Setting from = start +
    // length starts the next search after the widened stretch, margin included.
    while (segmentation.FindSegment(from, start, length) && found[stored].size() < 20) {
      found[stored].push_back({start, length});
      from = start + length;
    }
  }
  EXPECT_EQ(found[0], found[1]) << "stored levels and levels read from the stream disagree";
  return found[1];
}

TEST(AutoSegment, LoudStretchBetweenSilencesWidenedByTheMargin) {
  auto samples = Blocks(Repeat('.', 10) + Repeat('L', 20) + Repeat('.', 20));
  // Loud blocks 10..29 give a start of 2750 - 2205 = 545 and a length of 5500 + 4410 = 9910; both
  // margins fit inside the recording.
  EXPECT_EQ(AllStretches(samples), (std::vector<Stretch>{{10 * kBlock - 2205, 20 * kBlock + 2 * 2205}}));
}

TEST(AutoSegment, ScanStopsAtTheFirstBlockMoreThanTheLongestPauseAfterTheGapBegan) {
  // The stretch ends with its gap whatever follows the 7th silent block.
  auto samples = Blocks(Repeat('.', 10) + Repeat('L', 20) + Repeat('.', 6) + Repeat('L', 20));
  auto found = AllStretches(samples);
  // The six-block pause splits the two loud runs into separate stretches.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (Stretch{10 * kBlock - 2205, 20 * kBlock + 2 * 2205}));
  // The next search starts where the widened stretch ended (frame 10455, so block 39) and finds the
  // rest of the second loud run, which lasts to the end.
  EXPECT_EQ(found[1].start, 39u * kBlock - 2205);
  EXPECT_EQ(found[1].start + found[1].length, samples.size()) << "no margin past the end";
}

TEST(AutoSegment, PausesOfUpToFiveBlocksDoNotEndAStretch_SixDo) {
  auto five = Blocks(Repeat('.', 10) + Repeat('L', 10) + Repeat('.', 5) + Repeat('L', 10) + Repeat('.', 20));
  // Ten loud, five silent and ten loud blocks: the pause is bridged, so one stretch covers blocks
  // 10..34, 25 blocks in all, plus the margins.
  EXPECT_EQ(AllStretches(five), (std::vector<Stretch>{{10 * kBlock - 2205, 25 * kBlock + 2 * 2205}}));
  auto six = Blocks(Repeat('.', 10) + Repeat('L', 10) + Repeat('.', 6) + Repeat('L', 10) + Repeat('.', 20));
  auto found = AllStretches(six);
  ASSERT_EQ(found.size(), 2u);
  // With six silent blocks, the first stretch covers only its own ten loud blocks.
  EXPECT_EQ(found[0], (Stretch{10 * kBlock - 2205, 10 * kBlock + 2 * 2205}));
}

TEST(AutoSegment, BlipsShorterThanTheShortestVoiceAreDropped) {
  auto samples = Blocks(Repeat('.', 10) + "L" + Repeat('.', 10) + "LLLL" + Repeat('.', 20) + "LLL" + Repeat('.', 20));
  // One block (275) and ... four blocks (1100) are shorter than 1102 frames; the scan goes on past them.
  // Three blocks of 825 frames too; nothing is found.
  EXPECT_TRUE(AllStretches(samples).empty());
  auto longer = Blocks(Repeat('.', 10) + "L" + Repeat('.', 10) + "LLLLL" + Repeat('.', 20));
  // The five-block run at block 21 is 1375 frames, which is long enough. The lone block at 10 is
  // still dropped, since the ten silent blocks that follow it exceed the longest pause.
  EXPECT_EQ(AllStretches(longer), (std::vector<Stretch>{{21 * kBlock - 2205, 5 * kBlock + 2 * 2205}}));
}

TEST(AutoSegment, ThresholdsHaveHysteresis) {
  // Blocks between the two thresholds (-32 dBFS) neither start nor end a stretch.
  std::vector<int16_t> samples = Blocks(Repeat('.', 10) + "mmmm" + Repeat('L', 10) + Repeat('m', 20) + Repeat('.', 20));
  // 32768 x 10^(-1.6) is about 823, between the loud -20 dBFS blocks and silence.
  const int16_t middle = static_cast<int16_t>(32768 * std::pow(10.0, -32.0 / 20.0));
  for (int b = 10; b < 14; ++b) testsignals::FillSquare(samples, b * kBlock, kBlock, middle);
  for (int b = 24; b < 44; ++b) testsignals::FillSquare(samples, b * kBlock, kBlock, middle);
  // The m blocks before the loud run do not start it, so the stretch begins at block 14. The m
  // blocks after it do not end it, so it runs 10 + 20 = 30 blocks, up to the silence at block 44.
  EXPECT_EQ(AllStretches(samples), (std::vector<Stretch>{{14 * kBlock - 2205, 30 * kBlock + 2 * 2205}}));
}

TEST(AutoSegment, FromStartsAtTheBlockThatBeginsAtOrAfterIt) {
  auto samples = Blocks(Repeat('L', 10) + Repeat('.', 20));
  SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), MonoFormat());
  AutoSegment segmentation;
  // With zero margin the stretch returned is exactly the loud blocks.
  segmentation.SetMargin(0.0);
  ASSERT_TRUE(segmentation.Attach(view, true));
  unsigned start = 0, length = 0;
  ASSERT_TRUE(segmentation.FindSegment(0, start, length));
  EXPECT_EQ(Stretch(start, length), (Stretch{0, 10 * kBlock}));
  // Frame 1 leads to block 1 (frame 275), the first block beginning at or after it, so block 0 is
  // skipped.
  ASSERT_TRUE(segmentation.FindSegment(1, start, length));
  EXPECT_EQ(Stretch(start, length), (Stretch{kBlock, 9 * kBlock}));
  ASSERT_TRUE(segmentation.FindSegment(kBlock, start, length));
  EXPECT_EQ(Stretch(start, length), (Stretch{kBlock, 9 * kBlock}));
  // Frame 2751 leads to block 11, past the last loud block.
  EXPECT_FALSE(segmentation.FindSegment(10 * kBlock + 1, start, length));
  EXPECT_FALSE(segmentation.FindSegment(0xffffffffu, start, length));
}

TEST(AutoSegment, ZeroPauseAndZeroShortestVoice_StretchesAreRunsOfLoudBlocks) {
  // The F0 pass's parameters: one threshold, no pause, nothing dropped, 10 ms margins.
  auto configure = [](AutoSegment& s) {
    s.SetStartThreshold(-25.0);
    s.SetEndThreshold(-25.0);
    s.SetMinVoice(0.0);
    s.SetMaxGap(0.0);
    s.SetMargin(0.01);
  };
  // Loud blocks 10, 14-15 and 17 in a recording of 18 blocks.
  auto samples = Blocks(Repeat('.', 10) + "L" + Repeat('.', 3) + "LL." + "L");
  // Each stretch gets 110 frames of margin on each side, except after block 17, which ends at the
  // end of the recording. With a zero pause, the three-block and one-block gaps are not bridged.
  EXPECT_EQ(AllStretches(samples, configure),
            (std::vector<Stretch>{{10 * kBlock - 110, kBlock + 220},
                                  {14 * kBlock - 110, 2 * kBlock + 220},
                                  {17 * kBlock - 110, kBlock + 110}}));
}

TEST(AutoSegment, LevelsInDecibelsBelowFullScale) {
  struct {
    const char* name;
    std::vector<int16_t> block;
    double level;
  } cases[] = {
      {"zeros", std::vector<int16_t>(kBlock, 0), -kFullScale16},
      {"mean square exactly 1", std::vector<int16_t>(kBlock, -1), -kFullScale16},
      {"mean square 4", std::vector<int16_t>(kBlock, 2), 10.0 * std::log10(4.0) - kFullScale16},
      {"full scale", std::vector<int16_t>(kBlock, -32768), 0.0},
  };
  // A mean square of 0 reads the same as a mean square of 1, about -90.31 dBFS. A mean square of 4
  // gives 6.02 - 90.31 = -84.29, and a constant -32768 gives 0.
  for (const auto& c : cases) {
    auto samples = c.block;
    // 2 x 275 - 100 = 450 frames. The partial second block still counts, so GetBlockCount is 2 and
    // its zeros read at the floor.
    samples.resize(2 * kBlock - 100, 0);  // a short second block of zeros
    SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), MonoFormat());
    AutoSegment segmentation;
    ASSERT_TRUE(segmentation.Attach(view, true)) << c.name;
    ASSERT_EQ(segmentation.GetBlockCount(), 2u);
    EXPECT_NEAR(segmentation.GetLevel(0), c.level, 1e-4) << c.name << " dBFS";
    EXPECT_NEAR(segmentation.GetLevel(1), -kFullScale16, 1e-4) << c.name << " dBFS";
  }
}

TEST(AutoSegment, EightBitAndFloatSilenceSitAtTheFloor_AndEqualLevelsMatchSixteenBit) {
  // 8-bit silence is 128; float silence is 0.0 with full scale 1.
  std::vector<uint8_t> silent8(kBlock, 128), loud8(kBlock);
  std::vector<float> silentF(kBlock, 0.0f), loudF(kBlock);
  for (unsigned i = 0; i < kBlock; ++i) {
    // A square wave of ±64 about 128 is half scale, as ±0.5 is for floats; both read 20
    // log10(0.5), about -6.02 dBFS.
    loud8[i] = i % 2 ? 128 - 64 : 128 + 64;  // half scale
    loudF[i] = i % 2 ? -0.5f : 0.5f;
  }
  struct {
    const char* name;
    void* data;
    SoundFormat format;
    double level;
  } cases[] = {
      {"8-bit silence", silent8.data(), MonoFormat(PcmUnsigned, 8), -20.0 * std::log10(128.0)},
      {"8-bit half scale", loud8.data(), MonoFormat(PcmUnsigned, 8), 20.0 * std::log10(0.5)},
      {"float silence", silentF.data(), MonoFormat(Float, 32), -kFullScale16},
      {"float half scale", loudF.data(), MonoFormat(Float, 32), 20.0 * std::log10(0.5)},
  };
  // 8-bit silence reads -20 log10(128), about -42.1 dBFS, a floor of one step in 128. Float
  // silence reads the 16-bit floor.
  for (const auto& c : cases) {
    SoundMemoryStream view(c.data, kBlock, c.format);
    AutoSegment segmentation;
    ASSERT_TRUE(segmentation.Attach(view, true)) << c.name;
    EXPECT_NEAR(segmentation.GetLevel(0), c.level, 1e-4) << c.name << " dBFS";
  }
}

TEST(AutoSegment, FailuresLeaveItDetached) {
  std::vector<int32_t> memory(1000, 0);
  struct {
    const char* name;
    SoundFormat format;
  } unsupported[] = {
      {"24-bit", MonoFormat(PcmSigned, 24)},
      {"16-bit float kind", MonoFormat(Float, 16)},
      {"8-bit signed kind", MonoFormat(PcmSigned, 8)},
      {"32-bit integer", MonoFormat(PcmSigned, 32)},
  };
  for (const auto& c : unsupported) {
    SoundMemoryStream view(memory.data(), 1000, c.format);
    AutoSegment segmentation;
    // Each of these formats makes Attach with stored levels fail, and after that failure
    // FindSegment returns false.
    EXPECT_FALSE(segmentation.Attach(view, true)) << c.name;
    unsigned start = 0, length = 0;
    EXPECT_FALSE(segmentation.FindSegment(0, start, length)) << c.name;
    // Without stored levels the format is looked at when a stretch is searched.
    EXPECT_TRUE(segmentation.Attach(view, false)) << c.name;
    EXPECT_FALSE(segmentation.FindSegment(0, start, length)) << c.name;
  }

  SoundMemoryStream empty(MonoFormat());
  AutoSegment segmentation;
  EXPECT_FALSE(segmentation.Attach(empty, true)) << "an empty stream cannot be seeked";
  unsigned start = 0, length = 0;
  EXPECT_FALSE(segmentation.FindSegment(0, start, length));

  auto samples = Blocks("LLLLLLLL");
  SoundMemoryStream view(samples.data(), static_cast<unsigned>(samples.size()), MonoFormat());
  // The same object attaches again after its failed Attach; Reset then detaches it.
  ASSERT_TRUE(segmentation.Attach(view, true));
  EXPECT_TRUE(segmentation.FindSegment(0, start, length));
  segmentation.Reset();
  EXPECT_FALSE(segmentation.FindSegment(0, start, length)) << "nothing attached after Reset";
}

}  // namespace
}  // namespace vowelscope
