// The pyramid and the kept dots against the drawing they stand in for: the pyramid's peaks against
// WaveRender reading every frame, the kept dots' pixels against a square round every voiced frame, as
// a paint without a cache found them, also after the view changed and while the tracks grew.
#include "charts/Trackdots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "RecordingCanvas.h"
#include "analysis/Fzero.h"
#include "charts/Fzerochart.h"
#include "charts/Spectrogram.h"
#include "charts/Wavepyramid.h"
#include "charts/Waverender.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {
namespace {

using testing::DrawOp;
using testing::RecordingCanvas;

constexpr int kWidth = 240;  // plot 200 x 120
constexpr int kHeight = 150;
constexpr int kPlotW = kWidth - FZeroChart::kPlotLeft;
constexpr int kPlotH = kHeight - FZeroChart::kPlotTop;

std::vector<int16_t> Noise(size_t count) {
  std::vector<int16_t> samples(count);
  uint32_t state = 7;
  for (int16_t& sample : samples) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<int16_t>(state >> 16);
  }
  return samples;
}

TEST(WavePyramid, GivesWaveRendersPeaksForEveryStretch_AlsoAfterTheTakeGrew) {
  std::vector<int16_t> samples = Noise(200000);
  // The loudest and softest samples inside bucket boundaries and at a column's edge.
  samples[1023] = 32767;
  samples[70000] = -32768;
  SoundMemoryStream whole(samples.data(), static_cast<unsigned>(samples.size()), RecordingFormat());
  SoundMemoryStream start(samples.data(), 150001, RecordingFormat());  // the take before it grew
  WavePyramid pyramid;
  ASSERT_TRUE(pyramid.Extend(start));
  EXPECT_EQ(pyramid.GetCoveredFrames(), 150001u / WavePyramid::kBucketFrames * WavePyramid::kBucketFrames);
  ASSERT_TRUE(pyramid.Extend(whole));
  EXPECT_EQ(pyramid.GetBucketCount(), 200000u / WavePyramid::kBucketFrames);

  struct Case {
    uint64_t first, frames;
    size_t columns;
  } cases[] = {
      {0, 200000, 7},      {0, 200000, 199},   // whole buckets and ragged ends
      {1, 199999, 50},     {1023, 5000, 3},    // a peak at a column's first frame
      {69999, 3, 2},       {123457, 76543, 11},  // columns shorter than a bucket; the uncovered tail
      {0, 1000, 1000},     {0, 10, 20},        // a frame per column; columns without frames
  };
  for (const Case& c : cases) {
    std::vector<WaveRender::PeakType> expected(c.columns), got(c.columns, WaveRender::PeakType{1, 1});
    WaveRender render;
    ASSERT_TRUE(whole.Seek(static_cast<int>(c.first), kSeekBegin));
    ASSERT_TRUE(render.Render(whole, c.columns, expected.data(), c.frames));
    ASSERT_TRUE(pyramid.Render(whole, c.first, c.frames, c.columns, got.data()));
    EXPECT_EQ(got, expected) << c.first << " +" << c.frames << " in " << c.columns;
  }
}

// A track of `count` frames 10 ms apart gliding around 150 Hz, every seventh frame unvoiced.
std::shared_ptr<FZeroResult> Glide(size_t count) {
  auto result = std::make_shared<FZeroResult>(0.01, static_cast<unsigned>(count));
  for (size_t i = 0; i < count; ++i) {
    const float f = static_cast<float>(150.0 + 60.0 * std::sin(i * 0.037) + 15.0 * std::sin(i * 0.71));
    result->values[i] = FZeroValue{f, i % 7 == 3 ? 0.2f : 0.9f, 60.0f};
  }
  return result;
}

std::vector<FormantValue> Formants(size_t count) {
  std::vector<FormantValue> track(count);
  for (size_t k = 0; k < count; ++k) {
    track[k] = FormantValue{k % 5 == 0 ? 20.0 : 60.0, 500.0 + 200.0 * std::sin(k * 0.05), 1500.0 + 500.0 * std::cos(k * 0.03)};
  }
  return track;
}

using Pixels = std::set<std::pair<int, int>>;

// The pixels of a 4 x 4 square round (x, y) inside the plot.
void AddSquare(Pixels& pixels, int x, int y) {
  for (int px = x - 2; px < x + 2; ++px) {
    for (int py = y - 2; py < y + 2; ++py) {
      if (px >= FZeroChart::kPlotLeft && px < kWidth && py >= FZeroChart::kPlotTop && py < kHeight) pixels.insert({px, py});
    }
  }
}

// What a paint drew in `colour`: the pixels of its fills, within their clip.
Pixels Painted(const RecordingCanvas& canvas, Color colour) {
  Pixels pixels;
  for (const DrawOp& op : canvas.OfKind(DrawOp::Fill)) {
    if (!(op.brush.color == colour)) continue;
    for (int x = op.rect.left; x < op.rect.right; ++x) {
      for (int y = op.rect.top; y < op.rect.bottom; ++y) {
        if (!op.clip || (x >= op.clip->left && x < op.clip->right && y >= op.clip->top && y < op.clip->bottom)) {
          pixels.insert({x, y});
        }
      }
    }
  }
  return pixels;
}

// A square round every voiced frame in view, placed as the chart places frames.
Pixels FZeroSquares(const FZeroResult& result, const FZeroView& view) {
  Pixels pixels;
  for (size_t i = 0; i < result.values.size(); ++i) {
    const int64_t column = static_cast<int64_t>(uint64_t{kPlotW} * (i * 110) / view.windowFrames) - view.scrollPosition;
    if (column < 0 || column >= kPlotW || !IsVoiced(result.values[i])) continue;
    if (const std::optional<int> row = view.RowOf(result.values[i].frequency, kPlotH)) {
      AddSquare(pixels, FZeroChart::kPlotLeft + static_cast<int>(column), FZeroChart::kPlotTop + *row);
    }
  }
  return pixels;
}

// A square round F1 (or F2) of every block at the threshold in view, at the block's middle.
Pixels FormantSquares(const std::vector<FormantValue>& track, size_t count, const FZeroView& view, bool second) {
  Pixels pixels;
  for (size_t k = 0; k < count; ++k) {
    const uint64_t middle = k * kRecordingBlockFrames + kRecordingBlockFrames / 2;
    const int64_t column = static_cast<int64_t>(uint64_t{kPlotW} * middle / view.windowFrames) - view.scrollPosition;
    if (column < 0 || column >= kPlotW || track[k].power < view.formantThreshold) continue;
    if (const std::optional<int> row = Spectrogram::RowOf(second ? track[k].f2 : track[k].f1, kPlotH, 11025.0)) {
      AddSquare(pixels, FZeroChart::kPlotLeft + static_cast<int>(column), FZeroChart::kPlotTop + *row);
    }
  }
  return pixels;
}

TEST(TrackDots, KeptDotsPaintTheSquaresOfEveryFrameInView_AfterViewChangesAndWhileTheTracksGrow) {
  const std::shared_ptr<FZeroResult> full = Glide(6000);  // a minute: hundreds of frames per column far out
  const std::vector<FormantValue> formants = Formants(2400);
  Spectrogram spectrogram;  // without a sound: white under the dots
  TrackDots kept;

  struct Case {
    const char* name;
    uint64_t windowFrames;
    int scroll;
    bool semitones;
    bool spectrogram;
    size_t frames;  // of the F0 track so far (the formant track keeps pace)
  } cases[] = {
      {"whole take", 6000 * 110, 0, false, false, 6000},
      {"scrolled and zoomed in", 22050, 350, false, false, 6000},
      {"semitone axis", 22050, 350, true, false, 6000},
      {"spectrogram", 330750, 100, false, true, 6000},
      {"live: the track as it grows", 6000 * 110, 0, false, true, 1000},
      {"", 6000 * 110, 0, false, true, 1001},
      {"", 6000 * 110, 0, false, true, 3333},
      {"", 6000 * 110, 0, false, true, 6000},
  };
  auto growing = std::make_shared<FZeroResult>(0.01, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<const FZeroResult> result = full;
    if (c.frames < full->values.size() || !growing->values.empty()) {
      growing->values.assign(full->values.begin(), full->values.begin() + static_cast<ptrdiff_t>(c.frames));
      result = growing;
    }
    const size_t blocks = c.frames * 110 / kRecordingBlockFrames;
    FZeroView view;
    view.windowFrames = c.windowFrames;
    view.scrollPosition = c.scroll;
    view.displayMin = 80;
    view.displayMax = 250;
    view.semitoneAxis = c.semitones;
    if (c.spectrogram) {
      view.spectrogram = &spectrogram;
      view.formants = &formants;
      view.formantCount = blocks;
      view.formantThreshold = 35.0;
    }
    kept.Update(result, view, kPlotW, kPlotH);
    ASSERT_TRUE(kept.IsFor(result.get(), view, kPlotW, kPlotH));
    view.dots = &kept;
    RecordingCanvas canvas;
    FZeroChart::Paint(canvas, kWidth, kHeight, {}, result.get(), view);
    EXPECT_EQ(Painted(canvas, Color(255, 0, 0)), FZeroSquares(*result, view));
    if (c.spectrogram) {
      EXPECT_EQ(Painted(canvas, Color(255, 140, 0)), FormantSquares(formants, blocks, view, false));
      EXPECT_EQ(Painted(canvas, Color(0, 170, 255)), FormantSquares(formants, blocks, view, true));
    }
    // Far out, a column's squares on neighbouring rows are drawn as one run, not one by one.
    if (!c.spectrogram && c.scroll == 0) {
      EXPECT_LT(canvas.OfKind(DrawOp::Fill).size(), c.frames / 2);
    }
  }
}

TEST(TrackDots, KeptDotsOfAnotherViewOrAGrownTrackAreNotDrawn) {
  const std::shared_ptr<FZeroResult> result = Glide(600);
  FZeroView view;
  view.displayMin = 80;
  view.displayMax = 250;
  TrackDots kept;
  kept.Update(result, view, kPlotW, kPlotH);
  EXPECT_TRUE(kept.IsFor(result.get(), view, kPlotW, kPlotH));

  FZeroView scrolled = view;
  scrolled.scrollPosition = 5;
  FZeroView ranged = view;
  ranged.displayMax = 300;
  FZeroView hidden = view;
  hidden.showFZero = false;
  EXPECT_FALSE(kept.IsFor(result.get(), scrolled, kPlotW, kPlotH));
  EXPECT_FALSE(kept.IsFor(result.get(), ranged, kPlotW, kPlotH));
  EXPECT_FALSE(kept.IsFor(result.get(), hidden, kPlotW, kPlotH));
  EXPECT_FALSE(kept.IsFor(result.get(), view, kPlotW, kPlotH + 1));
  const FZeroResult other = *result;
  EXPECT_FALSE(kept.IsFor(&other, view, kPlotW, kPlotH));
  result->values.push_back(FZeroValue{200.0f, 0.9f, 60.0f});
  EXPECT_FALSE(kept.IsFor(result.get(), view, kPlotW, kPlotH));

  // A paint with dots kept for a view before the scroll draws those of its own view.
  scrolled.dots = &kept;
  RecordingCanvas canvas;
  FZeroChart::Paint(canvas, kWidth, kHeight, {}, result.get(), scrolled);
  EXPECT_EQ(Painted(canvas, Color(255, 0, 0)), FZeroSquares(*result, scrolled));
  kept.Forget();
  EXPECT_FALSE(kept.IsFor(result.get(), view, kPlotW, kPlotH));
}

}  // namespace
}  // namespace vowelscope
