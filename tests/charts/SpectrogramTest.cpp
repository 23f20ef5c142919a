#include "charts/Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "RecordingCanvas.h"
#include "analysis/Fzero.h"
#include "analysis/Powerspectrum.h"
#include "charts/Formantchart.h"
#include "charts/Fzerochart.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {
namespace {

using testing::DrawOp;
using testing::RecordingCanvas;

constexpr double kRate = 11025.0;

// A take held in memory, as the window's.
struct Take {
  SoundMemoryStream stream{RecordingFormat()};
  explicit Take(const std::vector<int16_t>& samples) {
    stream.Write(samples.data(), static_cast<unsigned>(samples.size()), nullptr);
  }
};

// Sines of the given frequencies (Hz) and amplitudes, `seconds` long.
std::vector<int16_t> Sines(double seconds, std::initializer_list<std::pair<double, double>> parts) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    double value = 0.0;
    for (const auto& [frequency, amplitude] : parts) {
      value += amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate);
    }
    samples[i] = static_cast<int16_t>(std::lround(value));
  }
  return samples;
}

double RowFrequency(int row) { return (row + 0.5) * Spectrogram::kTopFrequency / Spectrogram::kRows; }

int RowNear(double frequency) { return static_cast<int>(frequency / Spectrogram::kTopFrequency * Spectrogram::kRows); }

double PeakLevelNear(const std::vector<float>& levels, double frequency, double within) {
  float best = 0.0f;
  for (int r = 0; r < Spectrogram::kRows; ++r) {
    if (std::abs(RowFrequency(r) - frequency) <= within) best = std::max(best, levels[static_cast<size_t>(r)]);
  }
  return best;
}

TEST(PowerSpectrum, SineReadsItsAmplitudeAtItsBinWhateverTheWindowAndSilenceReadsZero) {
  // 1 kHz at amplitude 8000: 20 log10(4000) = 72.0 dB, plus the first difference's gain there.
  const double omega = 2.0 * std::numbers::pi * 1000.0 / kRate;
  const double emphasis = 20.0 * std::log10(std::abs(std::complex<double>(1.0) - 0.97 * std::polar(1.0, -omega)));
  const std::vector<int16_t> sine = Sines(0.05, {{1000.0, 8000.0}});
  for (size_t length : {55u, 331u}) {
    PowerSpectrum spectrum(length, 512);
    std::vector<float> frame(sine.begin(), sine.begin() + static_cast<ptrdiff_t>(length));
    std::vector<float> levels;
    spectrum.Levels(frame.data(), levels);
    ASSERT_EQ(levels.size(), 257u);
    const auto peak = std::max_element(levels.begin(), levels.end()) - levels.begin();
    EXPECT_NEAR(peak * kRate / 512, 1000.0, kRate / 512) << length;
    EXPECT_NEAR(levels[static_cast<size_t>(peak)], 72.04 + emphasis, 1.0) << length;  // dB
    std::fill(frame.begin(), frame.end(), 0.0f);
    spectrum.Levels(frame.data(), levels);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 0.0f);
  }
}

TEST(Spectrogram, NarrowBandResolvesTheHarmonicsThatTheWideBandSmearsIntoFormants) {
  // Harmonics of 150 Hz, strongest about 600 Hz: the narrow band shows each harmonic with a valley
  // between, the wide band a smooth hump over them.
  std::vector<std::pair<double, double>> parts;
  std::vector<int16_t> samples(static_cast<size_t>(0.2 * kRate), 0);
  for (int k = 1; k <= 10; ++k) {
    const double amplitude = 3000.0 / (1.0 + std::pow((150.0 * k - 600.0) / 300.0, 2));
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(samples[i] + std::lround(amplitude * std::sin(2 * std::numbers::pi * 150.0 * k * i / kRate)));
    }
  }
  Take take(samples);
  Spectrogram spectrogram;
  spectrogram.SetSound(&take.stream);
  const uint64_t middle = samples.size() / 2;
  for (bool narrow : {true, false}) {
    spectrogram.SetOptions(SpectrogramOptions{narrow, 50.0});
    const std::vector<float> levels = spectrogram.ColumnLevels(middle, middle + 1);
    ASSERT_EQ(levels.size(), static_cast<size_t>(Spectrogram::kRows));
    const double harmonic = levels[static_cast<size_t>(RowNear(600.0))];
    const double between = levels[static_cast<size_t>(RowNear(675.0))];
    if (narrow) {
      EXPECT_GT(harmonic - between, 15.0) << "dB between the 4th and 5th harmonics";
    } else {
      EXPECT_LT(std::abs(harmonic - between), 3.0) << "dB";
    }
  }
}

TEST(Spectrogram, ColumnsShowTheirOwnStretchAndALongColumnAveragesItsWindows) {
  // 500 Hz for the first half second, 2 kHz for the second.
  std::vector<int16_t> samples = Sines(0.5, {{500.0, 8000.0}});
  const std::vector<int16_t> second = Sines(0.5, {{2000.0, 8000.0}});
  samples.insert(samples.end(), second.begin(), second.end());
  Take take(samples);
  Spectrogram spectrogram;
  spectrogram.SetSound(&take.stream);
  struct Case {
    uint64_t first, last;
    bool low, high;
  } cases[] = {
      {1000, 1001, true, false},   // a column shorter than a window: the window at its start
      {8000, 9000, false, true},   // a long column in the second half
      {0, 11025, true, true},      // the whole take: windows in both halves
  };
  for (const Case& c : cases) {
    const std::vector<float> levels = spectrogram.ColumnLevels(c.first, c.last);
    EXPECT_EQ(PeakLevelNear(levels, 500.0, 50.0) > 40.0, c.low) << c.first;
    EXPECT_EQ(PeakLevelNear(levels, 2000.0, 50.0) > 40.0, c.high) << c.first;
  }
  spectrogram.SetSound(nullptr);
  EXPECT_TRUE(spectrogram.ColumnLevels(0, 100).empty());
}

TEST(Spectrogram, PaintIsDarkOnTheToneWhiteInSilenceAndStopsAtTheTakesEnd) {
  // Half a second of 1 kHz, then half a second of silence, in a plot of two seconds per 200 columns.
  std::vector<int16_t> samples = Sines(0.5, {{1000.0, 8000.0}});
  samples.resize(static_cast<size_t>(kRate), 0);
  Take take(samples);
  Spectrogram spectrogram;
  spectrogram.SetSound(&take.stream);
  RecordingCanvas canvas;
  const Rect plot{40, 30, 240, 130};
  spectrogram.Paint(canvas, plot, SpectrogramSpan{22050, 0, 200});
  const auto images = canvas.OfKind(DrawOp::Image);
  ASSERT_EQ(images.size(), 1u);
  const DrawOp& image = images[0];
  EXPECT_EQ(image.from, (Point{40, 30}));
  EXPECT_EQ(image.imageSize, (Size{100, 100})) << "the take's 100 columns, none past its end";
  const int toneRow = static_cast<int>(100 - 100 * 1000.0 / Spectrogram::kTopFrequency);
  EXPECT_LT(image.PixelAt(20, toneRow).r, 40) << "dark on the tone";
  EXPECT_EQ(image.PixelAt(20, 10), (Color(255, 255, 255))) << "white far from it";
  EXPECT_EQ(image.PixelAt(80, toneRow), (Color(255, 255, 255))) << "white in the silence";
  // The plot was filled white first, so that past the end stays white too.
  const auto fills = canvas.OfKind(DrawOp::Fill);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, plot);
  EXPECT_EQ(fills[0].brush.color, (Color(255, 255, 255)));
}

TEST(Spectrogram, TilesStayBoundedAndAColumnLooksTheSameAfterItsTileWasDropped) {
  // A minute of noise at 100 ms per 100 columns: 60,000 columns, far more than the cache holds.
  std::vector<int16_t> samples(static_cast<size_t>(60 * kRate));
  uint32_t noise = 7;
  for (auto& s : samples) {
    noise = noise * 1664525u + 1013904223u;
    s = static_cast<int16_t>(static_cast<int>(noise >> 20) - 2048);
  }
  Take take(samples);
  Spectrogram spectrogram;
  spectrogram.SetSound(&take.stream);
  const SpectrogramSpan start{1103, 0, 100};
  RecordingCanvas first;
  spectrogram.Paint(first, Rect{0, 0, 100, 50}, start);
  for (int scroll = 0; scroll < 60000; scroll += 1000) spectrogram.Prepare(SpectrogramSpan{1103, scroll, 100});
  EXPECT_LE(spectrogram.GetTileCount(), Spectrogram::kMaxTiles);
  RecordingCanvas again;
  spectrogram.Paint(again, Rect{0, 0, 100, 50}, start);
  EXPECT_EQ(first.OfKind(DrawOp::Image)[0].imagePixels, again.OfKind(DrawOp::Image)[0].imagePixels);
  // A new band starts over.
  spectrogram.SetOptions(SpectrogramOptions{true, 50.0});
  EXPECT_EQ(spectrogram.GetTileCount(), 0u);
}

TEST(Spectrogram, ATakeShownWhileItGrowsEndsAsTheWholeTakeMadeAtOnce) {
  // 1.2 s at one second per 200 columns: the live end crosses a tile's edge.
  std::vector<int16_t> samples = Sines(1.2, {{700.0, 6000.0}, {2100.0, 2000.0}});
  uint32_t noise = 3;
  for (size_t i = 0; i < samples.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    if ((i / 2000) % 2 == 1) samples[i] = static_cast<int16_t>(static_cast<int>(noise >> 22) - 512);
  }
  const SpectrogramSpan span{11025, 0, 200};
  const Rect plot{0, 0, 200, 64};
  Spectrogram live;
  std::unique_ptr<SoundMemoryStream> part;
  for (size_t frames = kRecordingBlockFrames; ; frames += kRecordingBlockFrames) {
    frames = std::min(frames, samples.size());
    auto grown = std::make_unique<SoundMemoryStream>(samples.data(), static_cast<unsigned>(frames), RecordingFormat());
    if (part == nullptr) {
      live.SetSound(grown.get());
    } else {
      live.Grow(grown.get());
    }
    part = std::move(grown);
    RecordingCanvas canvas;
    live.Paint(canvas, plot, span);
    if (frames == samples.size()) break;
  }
  Take take(samples);
  Spectrogram whole;
  whole.SetSound(&take.stream);
  RecordingCanvas grownCanvas, wholeCanvas;
  live.Paint(grownCanvas, plot, span);
  whole.Paint(wholeCanvas, plot, span);
  ASSERT_EQ(grownCanvas.OfKind(DrawOp::Image).size(), 1u);
  EXPECT_EQ(grownCanvas.OfKind(DrawOp::Image)[0].imageSize, (Size{200, 64}));
  EXPECT_EQ(grownCanvas.OfKind(DrawOp::Image)[0].imagePixels, wholeCanvas.OfKind(DrawOp::Image)[0].imagePixels);
}

// The lower chart with the spectrogram: formant dots of loud blocks in two colours on its scale, the F0
// dots on their own, each switchable.
TEST(Spectrogram, LowerChartDrawsFormantDotsOfLoudBlocksOnItsScaleAndTheF0DotsWhenAsked) {
  Take take(Sines(2.0, {{1000.0, 4000.0}}));
  Spectrogram spectrogram;
  spectrogram.SetSound(&take.stream);
  std::vector<FormantValue> track(80);
  track[10] = FormantValue{60.0, 500.0, 1500.0};
  track[11] = FormantValue{30.0, 700.0, 1100.0};  // below the threshold
  track[12] = FormantValue{60.0, 0.0, 1500.0};    // no F1: a block without both is not drawn
  FZeroResult fzero(0.01, 200);
  fzero.values[50] = FZeroValue{200.0f, 0.9f};

  constexpr int kWidth = 910, kHeight = 182, kPlotW = 870, kPlotH = 152;
  const Color f1(255, 140, 0), f2(0, 170, 255), red(255, 0, 0);
  for (bool showFZero : {true, false}) {
    FZeroView view;
    view.spectrogram = &spectrogram;
    view.formants = &track;
    view.formantThreshold = 40.0;
    view.showFZero = showFZero;
    RecordingCanvas canvas;
    FZeroChart::Paint(canvas, kWidth, kHeight, {}, &fzero, view);
    std::vector<DrawOp> f1Dots, f2Dots, f0Dots;
    for (const DrawOp& op : canvas.OfKind(DrawOp::Fill)) {
      if (op.rect.Width() != 4) continue;
      if (op.brush.color == f1) f1Dots.push_back(op);
      if (op.brush.color == f2) f2Dots.push_back(op);
      if (op.brush.color == red) f0Dots.push_back(op);
    }
    const int64_t middle = 10 * kRecordingBlockFrames + kRecordingBlockFrames / 2;  // of block 10
    const int x = 40 + static_cast<int>(int64_t{kPlotW} * middle / 22050);
    const auto y = [&](double hz) { return 30 + static_cast<int>(kPlotH - kPlotH * hz / 5512.5); };
    ASSERT_EQ(f1Dots.size(), 1u);
    ASSERT_EQ(f2Dots.size(), 1u);
    EXPECT_EQ(f1Dots[0].rect, (Rect{x - 2, y(500.0) - 2, x + 2, y(500.0) + 2}));
    EXPECT_EQ(f2Dots[0].rect, (Rect{x - 2, y(1500.0) - 2, x + 2, y(1500.0) + 2}));
    EXPECT_EQ(f0Dots.size(), showFZero ? 1u : 0u);
    // The left axis reads the spectrogram's kilohertz, up to 5.
    const std::vector<std::string> texts = canvas.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "kHz"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5"), texts.end());
  }
}

}  // namespace
}  // namespace vowelscope
