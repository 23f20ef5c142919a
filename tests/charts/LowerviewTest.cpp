// The lower chart's object against the drawing its caches stand in for: a take shown while it grows
// (zoomed, scrolled, the pyramid and the dots read on) must end as the same take shown whole, a new take
// must leave nothing of the last one, and a picture must leave the screen's caches as they were.
#include "charts/Lowerview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "analysis/Fzero.h"
#include "config/Settings.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {
namespace {

using testing::DrawOp;
using testing::RecordingCanvas;

constexpr int kWidth = 140;  // plot 100 x 120
constexpr int kHeight = 150;
constexpr int kPlotW = kWidth - FZeroChart::kPlotLeft;
constexpr size_t kTakeFrames = 240000;  // 22 s: zoomed whole, a column holds 2400 frames
constexpr size_t kGrowth = kTakeFrames / 20;  // frames a recording grows by between two looks

std::vector<int16_t> Noise(size_t count, uint32_t seed) {
  std::vector<int16_t> samples(count);
  uint32_t state = seed;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    // Louder and softer stretches, so that the columns' peaks differ.
    const int amplitude = 2000 + static_cast<int>((i / 7000 + seed) % 9) * 3000;
    samples[i] = static_cast<int16_t>(static_cast<int>(state >> 16) % amplitude);
  }
  return samples;
}

// An F0 track 10 ms a frame over `frames` frames of sound, gliding round `centre` Hz, every seventh frame unvoiced.
std::shared_ptr<FZeroResult> Glide(size_t frames, double centre) {
  const size_t count = frames / 110;
  auto result = std::make_shared<FZeroResult>(0.01, static_cast<unsigned>(count));
  for (size_t i = 0; i < count; ++i) {
    const float f = static_cast<float>(centre + 60.0 * std::sin(i * 0.037) + 15.0 * std::sin(i * 0.71));
    result->values[i] = FZeroValue{f, i % 7 == 3 ? 0.2f : 0.9f, 60.0f};
  }
  return result;
}

std::vector<FormantValue> Formants(size_t frames, double shift) {
  std::vector<FormantValue> track(frames / kRecordingBlockFrames);
  for (size_t k = 0; k < track.size(); ++k) {
    track[k] = FormantValue{k % 5 == 0 ? 20.0 : 60.0, shift + 500.0 + 200.0 * std::sin(k * 0.05),
                            1500.0 + 500.0 * std::cos(k * 0.03)};
  }
  return track;
}

// A take as the Engine would hand it: whole, or recorded so far.
struct TakeData {
  std::vector<int16_t> samples;
  std::vector<FormantValue> formants;
  std::shared_ptr<FZeroResult> fzero;
};

TakeData MakeTake(size_t frames, uint32_t seed) {
  return TakeData{Noise(frames, seed), Formants(frames, seed * 10.0), Glide(frames, 120.0 + seed * 10.0)};
}

class TestSource : public LowerViewSource {
 public:
  // The take shown whole (not recording).
  void Show(TakeData& take) {
    recording = false;
    data = &take;
    sound = std::make_unique<SoundMemoryStream>(take.samples.data(), static_cast<unsigned>(take.samples.size()),
                                                RecordingFormat());
    live = {};
  }
  // A recording of `take` that has reached `frames` frames: its F0 track as far as it has come.
  void Record(TakeData& take, size_t frames, FZeroResult& livePitch) {
    recording = true;
    data = &take;
    sound.reset();
    live = Engine::LiveTake{take.samples.data(), static_cast<uint32_t>(frames), &take.formants,
                            frames / kRecordingBlockFrames};
    livePitch.values.assign(take.fzero->values.begin(),
                            take.fzero->values.begin() + static_cast<std::ptrdiff_t>(frames / 110));
  }

  bool IsRecording() const override { return recording; }
  bool IsAnalysing() const override { return false; }
  SoundStream* GetSound() override {
    if (sound != nullptr) sound->Seek(0, kSeekBegin);
    return sound.get();
  }
  const std::vector<FormantValue>* GetFormantTrack() const override { return data ? &data->formants : nullptr; }
  std::shared_ptr<const FZeroResult> GetShownFZero() const override { return shown; }
  Engine::LiveTake GetLiveTake() const override { return live; }

  std::shared_ptr<const FZeroResult> shown;

 private:
  bool recording = false;
  TakeData* data = nullptr;
  std::unique_ptr<SoundMemoryStream> sound;
  Engine::LiveTake live;
};

// Everything a paint drew, comparable: each operation's kind, place, colours, text and pixels.
std::string Picture(LowerView& view, int width = kWidth, int height = kHeight, bool picture = false) {
  RecordingCanvas canvas;
  if (picture) {
    view.PaintPicture(canvas, width, height, std::nullopt);
  } else {
    view.Paint(canvas, width, height, std::nullopt);
  }
  std::ostringstream out;
  const auto colour = [&](const Color& c) { out << ' ' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a}; };
  for (const DrawOp& op : canvas.Ops()) {
    out << op.kind << ' ' << op.from.x << ',' << op.from.y << ' ' << op.to.x << ',' << op.to.y << ' ' << op.rect.left << ','
        << op.rect.top << ',' << op.rect.right << ',' << op.rect.bottom << ' ' << op.text;
    colour(op.pen.color);
    colour(op.brush.color);
    for (const Point& p : op.points) out << ' ' << p.x << ',' << p.y;
    out << ' ' << op.imageSize.cx << 'x' << op.imageSize.cy;
    for (const Color& c : op.imagePixels) colour(c);
    out << '\n';
  }
  return out.str();
}

// Pictures are thousands of lines: a difference is shown by its first line.
void ExpectSamePicture(const std::string& got, const std::string& expected) {
  if (got == expected) return;
  std::istringstream a(got), b(expected);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) break;
    if (lineA != lineB || moreA != moreB) {
      ADD_FAILURE() << "pictures differ at operation " << line << ":\n  " << (moreA ? lineA.substr(0, 200) : "(none)")
                    << "\n  " << (moreB ? lineB.substr(0, 200) : "(none)");
      return;
    }
  }
}

// The peaks a view of `frames` frames of `samples` shows, read from every frame without a cache.
std::vector<WaveRender::PeakType> PeaksReadWhole(std::vector<int16_t>& samples, size_t frames, const TimeView& view) {
  SoundMemoryStream sound(samples.data(), static_cast<unsigned>(frames), RecordingFormat());
  WaveRender render;
  std::vector<WaveRender::PeakType> peaks;
  FZeroChart::RenderVisible(render, &sound, view, peaks);
  return peaks;
}

// A lower view on a source of its own, showing `take` whole, zoomed out to all of it.
struct ViewedTake {
  TestSource* source = nullptr;
  std::unique_ptr<LowerView> view;
  ViewedTake(const Settings& settings, TakeData& take, std::shared_ptr<const FZeroResult> shown) {
    auto owned = std::make_unique<TestSource>();
    source = owned.get();
    view = std::make_unique<LowerView>(std::move(owned), settings);
    source->Show(take);
    source->shown = std::move(shown);
    EXPECT_TRUE(view->NewTake(kPlotW));
    view->ZoomWhole();
    view->ViewChanged();
  }
};

// Each case under the waveform and under the spectrogram, whose tiles are a cache of their own.
class LowerViewTest : public ::testing::TestWithParam<bool> {
 protected:
  LowerViewTest() { settings.SetShowSpectrogram(GetParam()); }
  Settings settings;
};

INSTANTIATE_TEST_SUITE_P(LowerView, LowerViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Spectrogram" : "Waveform"; });

TEST_P(LowerViewTest, ATakeShownWhileItGrowsZoomedFarOutEndsAsTheSameTakeShownWhole) {
  TakeData last = MakeTake(kTakeFrames, 1);
  TakeData recorded = MakeTake(kTakeFrames, 2);
  // Another view beside it, whose last take was silence: whatever the two show of the recording must
  // be the same, so that nothing of a last take lingers in either.
  TakeData silence = MakeTake(kTakeFrames, 3);
  std::fill(silence.samples.begin(), silence.samples.end(), int16_t{0});

  // The last take zoomed out whole: its pyramid and dots are made.
  ViewedTake shown(settings, last, last.fzero);
  ViewedTake beside(settings, silence, silence.fzero);
  LowerView& view = *shown.view;
  ASSERT_EQ(view.GetTimeView().GetWindowFrames(), kTakeFrames);
  Picture(view);
  Picture(*beside.view);
  ASSERT_GT(view.GetPyramid().GetBucketCount(), 0u);

  // A recording starts, as the window sees it: the zoom stays, the last take's waveform goes at once and
  // the rest of its caches with the first block; the chart follows the live end.
  auto livePitch = std::make_shared<FZeroResult>(0.01, 0u);
  for (ViewedTake* each : {&shown, &beside}) {
    each->source->shown = livePitch;
    each->source->Record(recorded, 0, *livePitch);
    each->view->BeginRecording();
    EXPECT_TRUE(each->view->GetPeaks().empty());
  }
  for (size_t frames = kGrowth; frames <= kTakeFrames; frames += kGrowth) {
    SCOPED_TRACE(frames);
    for (ViewedTake* each : {&shown, &beside}) {
      if (frames == kTakeFrames / 2 + kGrowth) {
        // Zoomed in to half the take, as long as it is by now: far enough out for the pyramid still.
        ASSERT_TRUE(each->view->ZoomBy(0.5, kPlotW / 2));
        each->view->ViewChanged();
      }
      each->source->Record(recorded, frames, *livePitch);
      const uint64_t window = each->view->GetTimeView().GetWindowFrames();
      each->view->Grow(frames, FZeroChart::LiveScrollRange(kWidth, frames, window).position);
    }
    ASSERT_TRUE(WavePyramid::Pays(view.GetTimeView().GetWindowFrames() / kPlotW));
    EXPECT_EQ(view.GetPeaks(), PeaksReadWhole(recorded.samples, frames, view.GetTimeView()));
    EXPECT_EQ(view.GetPeaksFrom(), view.GetTimeView().GetScroll());
    // The dots read on as the track grows.
    ExpectSamePicture(Picture(view), Picture(*beside.view));
  }
  EXPECT_EQ(view.GetTimeView().GetWindowFrames(), kTakeFrames / 2);
  EXPECT_GT(view.GetTimeView().GetScroll(), 0) << "the live end followed";

  // The same take shown whole at the same zoom and scroll.
  ViewedTake whole(settings, recorded, livePitch);
  ASSERT_TRUE(whole.view->ZoomBy(0.5, kPlotW / 2));
  whole.view->SetScroll(view.GetTimeView().GetScroll());
  whole.view->ViewChanged();
  EXPECT_EQ(view.GetPeaks(), whole.view->GetPeaks());
  ExpectSamePicture(Picture(view), Picture(*whole.view));
}

TEST_P(LowerViewTest, ANewTakeLeavesNothingOfTheLastOne_ItsCursorSelectionPyramidDotsOrTiles) {
  // Two takes of one length, so that nothing but the forgetting tells them apart.
  TakeData first = MakeTake(kTakeFrames, 3);
  TakeData second = MakeTake(kTakeFrames, 4);

  ViewedTake shown(settings, first, first.fzero);
  LowerView& view = *shown.view;
  view.Press(10);
  ASSERT_TRUE(view.Drag(60));
  Picture(view);
  bool dropped = false;
  view.Press(100);
  ASSERT_TRUE(view.Release(100, dropped));
  EXPECT_TRUE(dropped);
  view.Press(20);
  ASSERT_TRUE(view.Drag(40));
  ASSERT_TRUE(view.HasSelection());
  ASSERT_TRUE(view.GetPlayCursor().has_value());

  // The second take comes through the same source, as a reanalysis or an opened session does.
  shown.source->Show(second);
  shown.source->shown = second.fzero;
  ASSERT_TRUE(view.NewTake(kPlotW));
  EXPECT_FALSE(view.HasSelection());
  EXPECT_FALSE(view.GetPlayCursor().has_value());
  EXPECT_EQ(view.StretchToPlay(), (TimeView::Stretch{0, kTakeFrames}));
  view.ZoomWhole();
  view.ViewChanged();

  ViewedTake fresh(settings, second, second.fzero);
  EXPECT_EQ(view.GetPeaks(), PeaksReadWhole(second.samples, kTakeFrames, view.GetTimeView()));
  ExpectSamePicture(Picture(view), Picture(*fresh.view));
}

TEST(LowerView, APictureAtAnotherSizeLeavesTheScreensViewAndCachesAsTheyWere) {
  Settings settings;
  settings.SetShowSpectrogram(true);
  TakeData take = MakeTake(kTakeFrames, 5);
  ViewedTake shown(settings, take, take.fzero);
  LowerView& view = *shown.view;
  ASSERT_TRUE(view.ZoomBy(0.25, 0));
  view.SetScroll(30);
  view.ViewChanged();
  const std::string before = Picture(view);
  const std::vector<WaveRender::PeakType> peaks = view.GetPeaks();
  const int scroll = view.GetTimeView().GetScroll();
  ASSERT_EQ(scroll, 30);

  // Twice the width: the same stretch of the take, in twice the columns.
  const std::string picture = Picture(view, 2 * kWidth - FZeroChart::kPlotLeft, 2 * kHeight, true);
  EXPECT_NE(picture, before);
  EXPECT_EQ(view.GetTimeView().GetScroll(), scroll);
  EXPECT_EQ(view.GetTimeView().GetPlotWidth(), kPlotW);
  EXPECT_EQ(view.GetPeaks(), peaks);
  ExpectSamePicture(Picture(view), before);
}

}  // namespace
}  // namespace vowelscope
