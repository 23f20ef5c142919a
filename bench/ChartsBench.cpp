// Speed of the charts.
//
// 1. WaveRender over a long recording (default 120 minutes, generated here) at the F0 chart's design
//    width (870 plot pixels), against two references measured in the same run:
//      scan     one min/max pass over the samples in memory (the arithmetic every renderer must do)
//      copy     reading the stream through an 8 MiB buffer without looking at the samples
//    Goal: the render within 1 s.
// 2. One paint of each chart at the window's design size through QtCanvas on an off-screen image
//    (Qt's offscreen platform), against copying a prepared image of the same size, which every
//    double-buffered paint costs anyway. Goal: 2 ms per chart, so that one 10 ms playback tick can
//    repaint both. The formant chart's background rebuild (only after a resize or a change of the
//    settings) is timed on its own.
//
// 3. The F0 chart's view of a long take (the same recording, with an F0 track of a frame every 10 ms,
//    all voiced) at several zooms: a view change (what a zoom or a scroll step costs) and a paint, old
//    beside new in the same run. Old: the shown columns' waveform read from the sound at every view
//    change, the dots found among all frames in view by every paint. New: the waveform from the
//    take's pyramid of bucket peaks (made once per take, its cost printed apart) and the dots found at
//    the view change (TrackDots), which paints only draw. Both pictures and peaks must be equal.
//    Goal: a paint within 16 ms at every zoom.
//
// 4. The spectrogram: the cost of its columns per second of sound at the default zoom (2 s per width),
//    wide and narrow band, against a direct DFT of the same windows at the same rows (the arithmetic
//    without the FFT); then on the long take at the same zooms as 3, with the formant track (a block
//    every 275 frames) and the F0 dots over it: a view change on an empty cache (making the tiles in
//    view; new: and the dots) and a paint once they are made, old beside new as in 3. Goal: a paint
//    within 16 ms at every zoom.
//
//   bench_charts [minutes] [paints]   (defaults 120 and 300)

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "charts/Drawutilities.h"
#include "charts/Formantchart.h"
#include "charts/Fzerochart.h"
#include "charts/Spectrogram.h"
#include "charts/Timeview.h"
#include "charts/Trackdots.h"
#include "charts/Waverender.h"
#include "charts/Wavepyramid.h"
#include "config/Regionslist.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"
#include "tools/Chartdemo.h"
#include "ui/Chartimage.h"
#include "ui/QtCanvas.h"

using namespace vowelscope;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename F>
double TimeMs(F&& f) {
  const auto start = Clock::now();
  f();
  return Ms(Clock::now() - start);
}

// A 16-bit recording: a vowel-like tone whose loudness comes and goes every few seconds.
std::vector<int16_t> LongRecording(unsigned minutes) {
  const size_t frames = static_cast<size_t>(minutes) * 60 * 11025;
  std::vector<int16_t> samples(frames);
  uint32_t noise = 1;
  for (size_t i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / 11025.0;
    const double level = 0.5 + 0.5 * std::sin(t * 1.3);
    const double tone = std::sin(t * 2 * M_PI * 120) + 0.4 * std::sin(t * 2 * M_PI * 750);
    samples[i] = static_cast<int16_t>(level * 16000 * tone / 1.4 + static_cast<int>(noise >> 28) - 8);
  }
  return samples;
}

double ScanReference(const std::vector<int16_t>& samples, size_t columns, std::vector<WaveRender::PeakType>& peaks) {
  return TimeMs([&] {
    const double length = static_cast<double>(samples.size());
    size_t begin = 0;
    for (size_t k = 0; k < columns; ++k) {
      const size_t end = static_cast<size_t>(std::floor((k + 1) * length / columns + 0.5));
      int16_t low = samples[begin], high = samples[begin];
      for (size_t i = begin; i < end; ++i) {
        low = std::min(low, samples[i]);
        high = std::max(high, samples[i]);
      }
      peaks[k] = WaveRender::PeakType{static_cast<float>(low), static_cast<float>(high)};
      begin = end;
    }
  });
}

double CopyReference(SoundMemoryStream& stream) {
  std::unique_ptr<int16_t[]> buffer(new int16_t[WaveRender::kBufferBytes / 2]);
  stream.Seek(0, kSeekBegin);
  return TimeMs([&] {
    int got = 0;
    while (stream.Read(buffer.get(), WaveRender::kBufferBytes / 2, &got) && got > 0) {
    }
  });
}

void BenchWaveRender(const std::vector<int16_t>& samples) {
  const unsigned minutes = static_cast<unsigned>(std::lround(samples.size() / 11025.0 / 60.0));
  SoundMemoryStream stream(const_cast<int16_t*>(samples.data()), static_cast<unsigned>(samples.size()),
                           RecordingFormat());
  const size_t columns = static_cast<uint64_t>(870) * samples.size() / FZeroChart::kWindowFrames;
  std::vector<WaveRender::PeakType> peaks(columns), reference(columns);

  double best = 1e9, bestScan = 1e9, bestCopy = 1e9;
  WaveRender render;
  for (int round = 0; round < 3; ++round) {
    bestCopy = std::min(bestCopy, CopyReference(stream));
    bestScan = std::min(bestScan, ScanReference(samples, columns, reference));
    stream.Seek(0, kSeekBegin);
    best = std::min(best, TimeMs([&] { render.Render(stream, columns, peaks.data()); }));
  }
  const bool same = peaks == reference;
  std::printf("\nWaveRender, %u min (%zu frames) into %zu columns, best of 3:\n", minutes, samples.size(), columns);
  std::printf("  render   %8.1f ms   (goal <= 1000 ms: %s)\n", best, best <= 1000 ? "met" : "MISSED");
  std::printf("  scan     %8.1f ms   render / scan = %.2f\n", bestScan, best / bestScan);
  std::printf("  copy     %8.1f ms   render / copy = %.2f\n", bestCopy, best / bestCopy);
  std::printf("  peaks equal to the reference scan: %s\n", same ? "yes" : "NO");
}

// The zooms the view benches paint at, in seconds per width (0: the whole take).
struct BenchZoom {
  const char* name;
  double seconds;
};
constexpr BenchZoom kBenchZooms[] = {{"whole take", 0.0}, {"10 min", 600.0}, {"2 s", 2.0}, {"100 ms", 0.1}};

// A view of a take of `frames` at 11025 Hz over `plotWidth` columns at `zoom`, scrolled to its middle.
TimeView ViewAt(const BenchZoom& zoom, size_t frames, int plotWidth) {
  TimeView view;
  view.SetTake(frames, 11025.0);
  view.SetPlotWidth(plotWidth);
  if (zoom.seconds == 0.0) {
    view.ZoomWhole();
  } else {
    view.ZoomBy(zoom.seconds * 11025.0 / static_cast<double>(view.GetWindowFrames()), 0);
  }
  view.SetScroll(view.GetMaxScroll() / 2);
  return view;
}

// The F0 chart's paint view of a time view, its F0 scale fixed at 80-200 Hz.
FZeroView PaintViewOf(const TimeView& view) {
  FZeroView paintView;
  paintView.windowFrames = view.GetWindowFrames();
  paintView.scrollPosition = view.GetScroll();
  paintView.displayMin = 80;
  paintView.displayMax = 200;
  return paintView;
}

struct PaintFigures {
  double medianMs, worstMs;
};

template <typename Paint>
PaintFigures TimePaints(int paints, Paint&& paint) {
  std::vector<double> times;
  for (int i = 0; i < paints; ++i) times.push_back(TimeMs([&] { paint(i); }));
  std::sort(times.begin(), times.end());
  return PaintFigures{times[times.size() / 2], times.back()};
}

void BenchPaints(int paints) {
  DemoSession session = MakeDemoSession();
  Regions regions(VOWELSCOPE_REGIONS_DIR "/01-japanese-male.ini");
  if (!regions.Load()) std::printf("(guide set not found, painting without guides)\n");

  const QSize formantSize = DefaultFormantChartSize();
  const QSize fzeroSize = DefaultFZeroChartSize();
  QImage target(std::max(formantSize.width(), fzeroSize.width()), formantSize.height(), QImage::Format_RGB32);
  QImage prepared(target.size(), QImage::Format_RGB32);
  prepared.fill(Qt::darkGray);

  const PaintFigures copy = TimePaints(paints, [&](int) {
    QPainter painter(&target);
    painter.drawImage(0, 0, prepared);
  });

  FormantChart chart;
  std::vector<FormantValue> trail(FormantChart::kTrailLength);
  const uint32_t span = session.glideEnd;
  const PaintFigures formant = TimePaints(paints, [&](int i) {
    FormantChart::SetTrailForPlayback(trail, session.formantTrack, static_cast<uint32_t>(i * 110) % span);
    QPainter painter(&target);
    QtCanvas canvas(painter);
    chart.Paint(canvas, formantSize.width(), formantSize.height(), trail, FormantView{}, &regions);
  });

  const PaintFigures rebuild = TimePaints(std::max(paints / 10, 1), [&](int) {
    QPainter painter(&target);
    QtCanvas canvas(painter);
    chart.BuildFormantBackground(canvas, formantSize.width() - 50, formantSize.height() - 34, FormantView{}, &regions);
  });

  WaveRender render;
  std::vector<WaveRender::PeakType> peaks;
  FZeroChart::RebuildWaveform(render, session.sound.get(), fzeroSize.width(), peaks);
  const PaintFigures fzero = TimePaints(paints, [&](int i) {
    FZeroView view;
    view.playing = true;
    view.playbackPosition = static_cast<uint32_t>(i * 110) % span;
    view.scrollPosition = FZeroChart::FollowPlayback(fzeroSize.width(), 0, peaks.size(), view.playbackPosition).value_or(0);
    QPainter painter(&target);
    QtCanvas canvas(painter);
    FZeroChart::Paint(canvas, fzeroSize.width(), fzeroSize.height(), peaks, session.fzero.get(), view);
  });

  std::printf("\nPaints through QtCanvas, %d each (median / worst):\n", paints);
  std::printf("  image copy     %6.3f / %6.3f ms   (reference)\n", copy.medianMs, copy.worstMs);
  std::printf("  formant chart  %6.3f / %6.3f ms   median / copy = %.1f   (goal <= 2 ms: %s)\n", formant.medianMs,
              formant.worstMs, formant.medianMs / copy.medianMs, formant.medianMs <= 2 ? "met" : "MISSED");
  std::printf("  F0 chart       %6.3f / %6.3f ms   median / copy = %.1f   (goal <= 2 ms: %s)\n", fzero.medianMs,
              fzero.worstMs, fzero.medianMs / copy.medianMs, fzero.medianMs <= 2 ? "met" : "MISSED");
  std::printf("  both charts, one playback tick: %.3f ms of 10 ms\n", formant.medianMs + fzero.medianMs);
  std::printf("  formant background rebuild (after a resize or new settings): %.3f / %.3f ms\n", rebuild.medianMs,
              rebuild.worstMs);
}

// An F0 track of a take of `frames`: every frame voiced, gliding about 120 Hz.
std::shared_ptr<const FZeroResult> LongTrack(size_t frames) {
  auto track = std::make_shared<FZeroResult>(0.01, static_cast<unsigned>(frames / 110));
  for (size_t i = 0; i < track->values.size(); ++i) {
    track->values[i] = FZeroValue{static_cast<float>(120.0 + 30.0 * std::sin(i * 0.01)), 0.9f, 60.0f};
  }
  return track;
}

// The dots as every paint found and drew them before TrackDots: each frame in view visited, one square
// per column and row in the order of the frames. Kept here as the reference the cache is timed against.
class SeenRows {
 public:
  explicit SeenRows(int height) : drawn(static_cast<size_t>(std::max(height, 0)) + 1, false) {}
  bool First(int64_t column, int row) {
    if (column != current) {
      std::fill(drawn.begin(), drawn.end(), false);
      current = column;
    }
    if (row < 0 || static_cast<size_t>(row) >= drawn.size()) return true;
    if (drawn[static_cast<size_t>(row)]) return false;
    drawn[static_cast<size_t>(row)] = true;
    return true;
  }

 private:
  std::vector<bool> drawn;
  int64_t current = -1;
};

void DrawDotsAsBefore(QtCanvas& canvas, const Rect& plot, const FZeroResult& result,
                      const std::vector<FormantValue>* formants, const FZeroView& view) {
  ClipCanvas clip(canvas, plot);
  const int w = plot.Width();
  const int h = plot.Height();
  const int p = view.scrollPosition;
  const auto columnOf = [&](uint64_t frame) { return static_cast<int64_t>(static_cast<uint64_t>(w) * frame / view.windowFrames); };
  const auto square = [&](int64_t column, int row) {
    const int x = plot.left + static_cast<int>(column - p);
    const int y = plot.top + row;
    canvas.FillRect(Rect{x - 2, y - 2, x + 2, y + 2});
  };
  if (formants != nullptr) {
    constexpr uint64_t kBlock = kRecordingBlockFrames;
    const uint64_t leftFrame = static_cast<uint64_t>(p) * view.windowFrames / static_cast<uint64_t>(w);
    const uint64_t first = leftFrame > kBlock / 2 ? (leftFrame - kBlock / 2) / kBlock : 0;
    SeenRows f1Dots(h), f2Dots(h);
    for (uint64_t k = first; k < formants->size(); ++k) {
      const int64_t column = columnOf(k * kBlock + kBlock / 2);
      if (column >= static_cast<int64_t>(p) + w) break;
      if (column < p) continue;
      const FormantValue& value = (*formants)[static_cast<size_t>(k)];
      if (!(value.f1 > 0.0) || !(value.f2 > 0.0) || value.power < view.formantThreshold) continue;
      if (const std::optional<int> row = Spectrogram::RowOf(value.f1, h, 11025.0); row && f1Dots.First(column, *row)) {
        canvas.SetBrush(Brush{Color(255, 140, 0), BrushStyle::Solid});
        square(column, *row);
      }
      if (const std::optional<int> row = Spectrogram::RowOf(value.f2, h, 11025.0); row && f2Dots.First(column, *row)) {
        canvas.SetBrush(Brush{Color(0, 170, 255), BrushStyle::Solid});
        square(column, *row);
      }
    }
  }
  const uint64_t hop = 110;
  const uint64_t width = static_cast<uint64_t>(w);
  const uint64_t first = (static_cast<uint64_t>(p) * view.windowFrames + width * hop - 1) / (width * hop);
  canvas.SetBrush(Brush{Color(255, 0, 0), BrushStyle::Solid});
  SeenRows dots(h);
  for (uint64_t i = first; i < result.values.size(); ++i) {
    const int64_t column = columnOf(i * hop);
    if (column >= static_cast<int64_t>(p) + w) break;
    const FZeroValue& value = result.values[static_cast<size_t>(i)];
    if (!IsVoiced(value)) continue;
    const std::optional<int> row = view.RowOf(static_cast<double>(value.frequency), h);
    if (row && dots.First(column, *row)) square(column, *row);
  }
}

// The lower chart as a paint drew it before TrackDots: the chart without its dots, then the dots found now.
void PaintAsBefore(QImage& image, const QSize& size, const std::vector<WaveRender::PeakType>& peaks,
                   const FZeroResult& result, FZeroView view) {
  QPainter painter(&image);
  QtCanvas canvas(painter);
  const std::vector<FormantValue>* formants = view.formants;
  view.formants = nullptr;
  const FZeroResult none(result.frameShift, 0);  // the F0 scale without dots
  FZeroChart::Paint(canvas, size.width(), size.height(), peaks, &none, view);
  DrawDotsAsBefore(canvas, Rect{FZeroChart::kPlotLeft, FZeroChart::kPlotTop, size.width(), size.height()}, result,
                   formants, view);
}

void PrintViewFigures(const char* zoom, const PaintFigures& oldChange, const PaintFigures& newChange,
                      const PaintFigures& oldPaint, const PaintFigures& newPaint) {
  std::printf("  %-10s  view change %8.3f -> %7.3f ms (%5.2fx)   paint %7.3f -> %6.3f ms (%5.2fx), worst %6.3f ms"
              "   (goal <= 16 ms: %s)\n",
              zoom, oldChange.worstMs, newChange.worstMs, newChange.worstMs / oldChange.worstMs, oldPaint.medianMs,
              newPaint.medianMs, newPaint.medianMs / oldPaint.medianMs, newPaint.worstMs,
              newPaint.worstMs <= 16 ? "met" : "MISSED");
}

// Old: the peaks read from the sound at every view change and the dots found by every paint. New: the
// peaks from the pyramid (made once per take, its cost printed apart) and the dots found at the view
// change, then only drawn.
void BenchTimeView(const std::vector<int16_t>& samples, int paints) {
  SoundMemoryStream stream(const_cast<int16_t*>(samples.data()), static_cast<unsigned>(samples.size()),
                           RecordingFormat());
  const std::shared_ptr<const FZeroResult> track = LongTrack(samples.size());
  const QSize size = DefaultFZeroChartSize();
  const int plotWidth = FZeroChart::GetPlotWidth(size.width());
  const int plotHeight = size.height() - FZeroChart::kPlotTop;
  QImage target(size, QImage::Format_RGB32);
  WavePyramid pyramid;
  const double made = TimeMs([&] { pyramid.Extend(stream); });
  std::printf("\nF0 chart view of %.0f min, %d paints per zoom; view change worst of %d, paint median, old -> new:\n",
              samples.size() / 11025.0 / 60.0, paints, std::max(paints / 30, 3));
  std::printf("  pyramid of the take, made once: %.1f ms, %zu KiB\n", made, pyramid.GetBucketCount() * 4 / 1024);
  bool samePeaks = true, samePixels = true;
  for (const BenchZoom& zoom : kBenchZooms) {
    const TimeView view = ViewAt(zoom, samples.size(), plotWidth);
    FZeroView paintView = PaintViewOf(view);
    paintView.peaksFrom = view.GetScroll();
    WaveRender render;
    std::vector<WaveRender::PeakType> oldPeaks, peaks;
    TrackDots dots;
    const int changes = std::max(paints / 30, 3);
    const PaintFigures oldChange = TimePaints(changes, [&](int) { FZeroChart::RenderVisible(render, &stream, view, oldPeaks); });
    const PaintFigures newChange = TimePaints(changes, [&](int) {
      FZeroChart::RenderVisible(render, &stream, view, peaks, &pyramid);
      dots.Forget();
      dots.Update(track, paintView, plotWidth, plotHeight);
    });
    samePeaks = samePeaks && peaks == oldPeaks;
    const PaintFigures oldPaint = TimePaints(paints, [&](int) { PaintAsBefore(target, size, oldPeaks, *track, paintView); });
    const QImage oldImage = target.copy();
    FZeroView cached = paintView;
    cached.dots = &dots;
    const PaintFigures newPaint = TimePaints(paints, [&](int) {
      dots.Update(track, paintView, plotWidth, plotHeight);  // nothing to do: the view is the same
      QPainter painter(&target);
      QtCanvas canvas(painter);
      FZeroChart::Paint(canvas, size.width(), size.height(), peaks, track.get(), cached);
    });
    samePixels = samePixels && target == oldImage;
    PrintViewFigures(zoom.name, oldChange, newChange, oldPaint, newPaint);
  }
  std::printf("  peaks from the pyramid equal to those read: %s; pictures equal: %s\n", samePeaks ? "yes" : "NO",
              samePixels ? "yes" : "NO");
}

// The levels of `rows` rows up to 5.5 kHz of one Hann window by a direct sum per row: what each
// column would cost without the FFT.
double DirectColumnMs(const std::vector<int16_t>& samples, size_t length, int columns) {
  std::vector<double> window(length);
  for (size_t n = 0; n < length; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * M_PI * n / (length - 1.0));
  volatile double sink = 0.0;
  const double ms = TimeMs([&] {
    for (int c = 0; c < columns; ++c) {
      const size_t start = static_cast<size_t>(c) * 25;
      for (int r = 0; r < Spectrogram::kRows; ++r) {
        const double omega = 2 * M_PI * (r + 0.5) * Spectrogram::kTopFrequency / Spectrogram::kRows / 11025.0;
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < length; ++n) {
          const double x = samples[start + n] * window[n];
          re += x * std::cos(omega * n);
          im -= x * std::sin(omega * n);
        }
        sink = sink + re * re + im * im;
      }
    }
  });
  return ms / columns;
}

void BenchSpectrogram(const std::vector<int16_t>& samples, int paints) {
  const unsigned minutes = static_cast<unsigned>(std::lround(samples.size() / 11025.0 / 60.0));
  SoundMemoryStream stream(const_cast<int16_t*>(samples.data()), static_cast<unsigned>(samples.size()),
                           RecordingFormat());
  const QSize size = DefaultFZeroChartSize();
  const int plotWidth = FZeroChart::GetPlotWidth(size.width());

  std::printf("\nSpectrogram columns at 2 s per %d columns (one second of sound = %d columns), best of 3:\n",
              plotWidth, plotWidth / 2);
  for (bool narrow : {false, true}) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      Spectrogram spectrogram;
      spectrogram.SetOptions(SpectrogramOptions{narrow, 50.0});
      spectrogram.SetSound(&stream);
      best = std::min(best, TimeMs([&] { spectrogram.Prepare(SpectrogramSpan{22050, 10 * plotWidth, plotWidth}); }));
    }
    // Prepare makes whole tiles: the columns of the tiles that cover one plot width.
    const int columns = ((10 * plotWidth + plotWidth - 1) / Spectrogram::kTileColumns -
                         10 * plotWidth / Spectrogram::kTileColumns + 1) * Spectrogram::kTileColumns;
    const double perColumn = best / columns;
    const size_t length = static_cast<size_t>(std::lround((narrow ? Spectrogram::kNarrowBandSeconds
                                                                  : Spectrogram::kWideBandSeconds) * 11025.0));
    const double direct = DirectColumnMs(samples, length, 40);
    std::printf("  %-11s  %6.2f ms per second of sound (%5.1f us per column)   direct DFT %6.1f us per column: %.0fx\n",
                narrow ? "narrow band" : "wide band", perColumn * plotWidth / 2, perColumn * 1000, direct * 1000,
                direct / perColumn);
  }

  std::vector<FormantValue> formants(samples.size() / kRecordingBlockFrames);
  for (size_t k = 0; k < formants.size(); ++k) {
    formants[k] = FormantValue{60.0, 500.0 + 200.0 * std::sin(k * 0.02), 1500.0 + 400.0 * std::cos(k * 0.015)};
  }
  const std::shared_ptr<const FZeroResult> track = LongTrack(samples.size());
  const int plotHeight = size.height() - FZeroChart::kPlotTop;
  QImage target(size, QImage::Format_RGB32);
  std::printf("\nSpectrogram view of %u min with the formant and F0 dots, %d paints per zoom; view change worst of 3, "
              "paint median, old -> new:\n", minutes, paints);
  bool samePixels = true;
  for (const BenchZoom& zoom : kBenchZooms) {
    const TimeView view = ViewAt(zoom, samples.size(), plotWidth);
    const SpectrogramSpan span{view.GetWindowFrames(), view.GetScroll(), plotWidth};
    Spectrogram spectrogram;
    FZeroView paintView = PaintViewOf(view);
    paintView.spectrogram = &spectrogram;
    paintView.formants = &formants;
    paintView.formantThreshold = 35.0;
    TrackDots dots;
    const PaintFigures oldChange = TimePaints(3, [&](int) {
      spectrogram.SetSound(&stream);  // an empty cache
      spectrogram.Prepare(span);
    });
    const PaintFigures newChange = TimePaints(3, [&](int) {
      spectrogram.SetSound(&stream);
      spectrogram.Prepare(span);
      dots.Forget();
      dots.Update(track, paintView, plotWidth, plotHeight);
    });
    const PaintFigures oldPaint = TimePaints(paints, [&](int) { PaintAsBefore(target, size, {}, *track, paintView); });
    const QImage oldImage = target.copy();
    FZeroView cached = paintView;
    cached.dots = &dots;
    const PaintFigures newPaint = TimePaints(paints, [&](int) {
      dots.Update(track, paintView, plotWidth, plotHeight);
      QPainter painter(&target);
      QtCanvas canvas(painter);
      FZeroChart::Paint(canvas, size.width(), size.height(), {}, track.get(), cached);
    });
    // The reference draws its dots over the F0 scale inside the plot's right edge, the chart under it.
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width() - FZeroChart::kPlotLeft; ++x) samePixels = samePixels && target.pixel(x, y) == oldImage.pixel(x, y);
    }
    PrintViewFigures(zoom.name, oldChange, newChange, oldPaint, newPaint);
  }
  std::printf("  pictures equal (left of the F0 scale): %s\n", samePixels ? "yes" : "NO");
  std::printf("  memory: at most %zu tiles of %zu KiB\n", Spectrogram::kMaxTiles,
              static_cast<size_t>(Spectrogram::kTileColumns) * Spectrogram::kRows / 1024);
}

// A recording followed live at the default zoom (2 s per width, the view at the live end), block by
// block: old, a paint of the dots alone, as the chart showed a recording before; new, the waveform and
// the spectrogram of the part recorded so far made on (the view stream, the pyramid, the spectrogram's
// new columns) and painted with the dots. The difference is what showing the take live adds per block.
void BenchLive(const std::vector<int16_t>& samples, double seconds) {
  const QSize size = DefaultFZeroChartSize();
  const int plotWidth = FZeroChart::GetPlotWidth(size.width());
  const int plotHeight = size.height() - FZeroChart::kPlotTop;
  const size_t total = std::min(samples.size(), static_cast<size_t>(seconds * 11025.0));
  const std::shared_ptr<const FZeroResult> whole = LongTrack(total);
  std::vector<FormantValue> formants(total / kRecordingBlockFrames);
  for (size_t k = 0; k < formants.size(); ++k) {
    formants[k] = FormantValue{60.0, 500.0 + 200.0 * std::sin(k * 0.02), 1500.0 + 400.0 * std::cos(k * 0.015)};
  }
  QImage target(size, QImage::Format_RGB32);
  std::vector<double> oldTimes, newTimes;
  for (bool live : {false, true}) {
    Spectrogram spectrogram;
    WavePyramid pyramid;
    WaveRender render;
    TrackDots dots;
    std::vector<WaveRender::PeakType> peaks;
    std::unique_ptr<SoundMemoryStream> part;
    auto track = std::make_shared<FZeroResult>(0.01, 0);
    for (size_t frames = kRecordingBlockFrames; frames <= total; frames += kRecordingBlockFrames) {
      const size_t blocks = frames / kRecordingBlockFrames;
      const size_t values = frames / 110;
      track->values.assign(whole->values.begin(), whole->values.begin() + static_cast<ptrdiff_t>(values));
      TimeView view;
      view.SetTake(frames, 11025.0);
      view.SetPlotWidth(plotWidth);
      view.SetScroll(view.GetMaxScroll());
      FZeroView paintView = PaintViewOf(view);
      paintView.peaksFrom = view.GetScroll();
      const double ms = TimeMs([&] {
        if (live) {
          auto grown = std::make_unique<SoundMemoryStream>(const_cast<int16_t*>(samples.data()),
                                                           static_cast<unsigned>(frames), RecordingFormat());
          if (part == nullptr) {
            spectrogram.SetSound(grown.get());
          } else {
            spectrogram.Grow(grown.get());
          }
          part = std::move(grown);
          FZeroChart::RenderVisible(render, part.get(), view, peaks, &pyramid);
          spectrogram.Prepare(SpectrogramSpan{view.GetWindowFrames(), view.GetScroll(), plotWidth});
          paintView.spectrogram = &spectrogram;
          paintView.formants = &formants;
          paintView.formantCount = blocks;
          paintView.formantThreshold = 35.0;
        }
        dots.Update(track, paintView, plotWidth, plotHeight);
        paintView.dots = &dots;
        QPainter painter(&target);
        QtCanvas canvas(painter);
        FZeroChart::Paint(canvas, size.width(), size.height(), peaks, track.get(), paintView);
      });
      (live ? newTimes : oldTimes).push_back(ms);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("\nA recording of %.0f s followed live at 2 s per width, per 25 ms block (median / worst):\n", seconds);
  std::printf("  old: the dots alone           %6.3f / %6.3f ms\n", median(oldTimes), worst(oldTimes));
  std::printf("  new: waveform or spectrogram  %6.3f / %6.3f ms   added %6.3f ms per block (%.0f%% of the block)\n",
              median(newTimes), worst(newTimes), median(newTimes) - median(oldTimes),
              100.0 * (median(newTimes) - median(oldTimes)) / 25.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const unsigned minutes = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 120;
  const int paints = argc > 2 ? std::atoi(argv[2]) : 300;
  BenchPaints(std::max(paints, 1));
  std::printf("\ngenerating %u minutes of sound...\n", std::max(minutes, 1u));
  const std::vector<int16_t> samples = LongRecording(std::max(minutes, 1u));
  BenchWaveRender(samples);
  BenchTimeView(samples, std::max(paints / 10, 3));
  BenchSpectrogram(samples, std::max(paints / 10, 3));
  BenchLive(samples, 60.0);
  return 0;
}
