/*
 * Pictures a 16-bit take as columns of kRows levels, each stored as a byte of kLevelStep dB, kept
 * in tiles ordered by recent use. Paint and Prepare ask TileFor for the tiles a span covers.
 * TileFor moves a kept tile to the front, remaking its not-yet-whole columns when the take's
 * length has changed, or else builds a new tile through MakeColumns. MakeColumns calls MakeColumn
 * for each column, and MakeColumn averages up to kWindowsPerColumn spectra of windows read by
 * ReadWindow. A new sound or band drops every tile, and ResetAnalysis sizes the analyser and frame
 * anew.
 */
#include "charts/Spectrogram.h"

#include <algorithm>
#include <cmath>

#include "charts/Drawutilities.h"
#include "sound/Soundstream.h"

namespace vowelscope {

namespace {

// Spectra are zero-padded to at least this many points, so that even the short wide-band window gives
// a smooth column rather than a few steps.
constexpr size_t kLeastFftLength = 128;
// Paint fills the whole plot with this first, so the space past the take's end stays white.
const Color kPastEnd(255, 255, 255);

// Converts dB to a stored step: 40.2 dB / 0.5 rounds to step 80. Below 0 dB gives 0, and above
// 127.5 dB gives 255.
uint8_t ToStep(float level) {
  return static_cast<uint8_t>(std::clamp(std::lround(level / Spectrogram::kLevelStep), 0L, 255L));
}

}  // namespace

Spectrogram::Spectrogram() = default;
Spectrogram::~Spectrogram() = default;

double Spectrogram::TopFrequency(double sampleRate) { return std::min(kTopFrequency, sampleRate / 2.0); }

std::optional<int> Spectrogram::RowOf(double frequency, int height, double sampleRate) {
  const double top = TopFrequency(sampleRate);
  // The negated comparisons also turn away NaN. For example, height 200, top 5500 and 2750 Hz pass
  // 100 to TruncToPixel.
  if (!(top > 0.0) || !(frequency >= 0.0) || frequency > top) return std::nullopt;
  return TruncToPixel(height - height * frequency / top);
}

void Spectrogram::SetSound(SoundStream* value) {
  sound = value;
  // Sound that is not 16-bit is refused here, so every later read can fill int16_t samples.
  if (sound != nullptr && sound->GetFormat().GetBitsPerSample() != 16) sound = nullptr;
  tiles.clear();
  ResetAnalysis();
}

void Spectrogram::Grow(SoundStream* value) {
  // With no current sound, or with a new format that is not 16-bit, growing is a fresh start.
  if (value == nullptr || sound == nullptr || value->GetFormat().GetBitsPerSample() != 16) {
    SetSound(value);
    return;
  }
  sound = value;
}

void Spectrogram::SetOptions(const SpectrogramOptions& value) {
  const bool bandChanged = value.narrowBand != options.narrowBand;
  options = value;
  // Only the band changes the window length and so the spectra; the dynamic range only changes
  // Paint's grey map.
  if (!bandChanged) return;
  tiles.clear();
  ResetAnalysis();
}

void Spectrogram::ResetAnalysis() {
  spectrum.reset();
  if (sound == nullptr) return;
  const double rate = sound->GetFormat().GetSampleRate();
  const double seconds = options.narrowBand ? kNarrowBandSeconds : kWideBandSeconds;
  // Window length in frames, at least 8. At 44100 Hz, 0.005 s gives 221 frames and a 221-point
  // FFT. At 8000 Hz, the 40 frames are padded to 128.
  const size_t length = std::max<size_t>(static_cast<size_t>(std::lround(seconds * rate)), 8);
  spectrum = std::make_unique<PowerSpectrum>(length, std::max(length, kLeastFftLength));
  frame.assign(length, 0.0f);
}

void Spectrogram::ReadWindow(uint64_t centre, std::vector<float>& out) {
  const size_t length = out.size();
  std::fill(out.begin(), out.end(), 0.0f);
  const int64_t total = sound->GetLength();
  // The window starts half its length before `centre`, and whatever lies outside the take stays
  // zero. With length 221 and centre 50, start is -60, so frame 0 lands at out[60].
  const int64_t start = static_cast<int64_t>(centre) - static_cast<int64_t>(length / 2);
  const int64_t from = std::max<int64_t>(start, 0);
  const int64_t to = std::min<int64_t>(start + static_cast<int64_t>(length), total);
  if (to <= from) return;
  const unsigned channels = std::max<unsigned>(sound->GetFormat().GetChannels(), 1);
  const auto count = static_cast<unsigned>(to - from);
  samples.resize(static_cast<size_t>(count) * channels);
  int read = 0;
  // A failed seek or read leaves the window all zeros.
  if (!sound->Seek(static_cast<int>(from), kSeekBegin) || !sound->Read(samples.data(), count, &read)) return;
  // Of several channels, the first is pictured.
  for (int i = 0; i < read; ++i) {
    out[static_cast<size_t>(from - start + i)] = samples[static_cast<size_t>(i) * channels];
  }
}

void Spectrogram::MakeColumn(uint64_t first, uint64_t last, uint8_t* levels) {
  const double rate = sound->GetFormat().GetSampleRate();
  // Row r stands for the frequency (r + 0.5) * hzPerRow, which becomes a fractional bin through
  // binsPerHz.
  const double binsPerHz = static_cast<double>(spectrum->GetFftLength()) / rate;
  const double hzPerRow = TopFrequency(rate) / kRows;
  const uint64_t span = last > first ? last - first : 0;
  const uint64_t windowLength = frame.size();
  // One window per window length of stretch, rounded up and kept between 1 and kWindowsPerColumn.
  // With 221-frame windows, 500 frames give 3, and an empty stretch gives 1.
  const int windows =
      static_cast<int>(std::clamp<uint64_t>((span + windowLength - 1) / windowLength, 1, kWindowsPerColumn));
  sum.assign(kRows, 0.0f);
  for (int i = 0; i < windows; ++i) {
    // Each window is centred in one of `windows` equal parts. With 3 windows over frames 0 to 600,
    // the centres are 100, 300 and 500.
    const uint64_t centre = first + span * static_cast<uint64_t>(2 * i + 1) / static_cast<uint64_t>(2 * windows);
    ReadWindow(centre, frame);
    spectrum->Levels(frame.data(), binLevels);
    const size_t lastBin = binLevels.size() - 1;
    for (int r = 0; r < kRows; ++r) {
      // Each row interpolates linearly between the two bins around its frequency, clamped to the
      // last bin.
      const double bin = (r + 0.5) * hzPerRow * binsPerHz;
      const auto below = std::min(static_cast<size_t>(bin), lastBin);
      const size_t above = std::min(below + 1, lastBin);
      const auto share = static_cast<float>(bin - static_cast<double>(below));
      sum[static_cast<size_t>(r)] += binLevels[below] + share * (binLevels[above] - binLevels[below]);
    }
  }
  for (int r = 0; r < kRows; ++r) levels[r] = ToStep(sum[static_cast<size_t>(r)] / static_cast<float>(windows));
}

std::vector<float> Spectrogram::ColumnLevels(uint64_t first, uint64_t last) {
  if (sound == nullptr || spectrum == nullptr) return {};
  std::vector<uint8_t> steps(kRows);
  MakeColumn(first, last, steps.data());
  std::vector<float> levels(kRows);
  for (int r = 0; r < kRows; ++r) levels[static_cast<size_t>(r)] = static_cast<float>(steps[static_cast<size_t>(r)] * kLevelStep);
  return levels;
}

const Spectrogram::Tile* Spectrogram::TileFor(uint64_t windowFrames, int width, int64_t index, bool mayRead) {
  for (auto it = tiles.begin(); it != tiles.end(); ++it) {
    if (it->windowFrames == windowFrames && it->width == width && it->index == index) {
      tiles.splice(tiles.begin(), tiles, it);
      Tile& tile = tiles.front();
      // The take grew since: its columns that reached the old end are made again.
      if (mayRead && tile.whole < kTileColumns && tile.madeAt != sound->GetLength()) MakeColumns(tile, tile.whole);
      return &tile;
    }
  }
  // Without mayRead, a missing tile is never built, so the sound is not read.
  if (!mayRead) return nullptr;
  Tile tile;
  tile.windowFrames = windowFrames;
  tile.width = width;
  tile.index = index;
  tile.levels.assign(static_cast<size_t>(kTileColumns) * kRows, 0);
  MakeColumns(tile, 0);
  tiles.push_front(std::move(tile));
  while (tiles.size() > kMaxTiles) tiles.pop_back();
  return &tiles.front();
}

void Spectrogram::MakeColumns(Tile& tile, int from) {
  const uint64_t length = sound->GetLength();
  // Through long double, as the chart's own column arithmetic: exact for any take.
  const auto frameOf = [&](uint64_t c) {
    return static_cast<uint64_t>(static_cast<long double>(c) * tile.windowFrames / static_cast<uint64_t>(tile.width));
  };
  // `whole` restarts at `from` and grows only while each column in turn is whole, so it counts the
  // leading whole columns.
  tile.whole = from;
  tile.madeAt = length;
  for (int k = from; k < kTileColumns; ++k) {
    // Converts to the take's column number: tile 2 covers columns 256 to 383.
    const auto column = static_cast<uint64_t>(tile.index * kTileColumns + k);
    const uint64_t first = frameOf(column);
    uint8_t* levels = tile.levels.data() + static_cast<size_t>(k) * kRows;
    if (first >= length) {
      std::fill_n(levels, kRows, 0);  // silence until the take reaches it
      continue;
    }
    const uint64_t last = frameOf(column + 1);
    MakeColumn(first, std::min(last, length), levels);
    // Whole when its stretch and the half window past its end lie inside the take.
    if (tile.whole == k && last + frame.size() <= length) tile.whole = k + 1;
  }
}

void Spectrogram::Prepare(const SpectrogramSpan& span) {
  if (sound == nullptr || spectrum == nullptr || span.width <= 0 || span.windowFrames == 0 || span.scroll < 0) return;
  // Column count as the chart counts it: width 1000, windowFrames 48000 and a 96000-frame take
  // give 2000 columns.
  const int64_t columns = static_cast<int64_t>(static_cast<long double>(span.width) * sound->GetLength() / span.windowFrames);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(span.scroll) + span.width, columns);
  // Covers tiles from the one holding the left column up to the last column in view or in the
  // take, whichever comes first.
  for (int64_t index = span.scroll / kTileColumns; index * kTileColumns < last; ++index) {
    TileFor(span.windowFrames, span.width, index);
  }
}

void Spectrogram::Paint(Canvas& canvas, const Rect& plot, const SpectrogramSpan& span, bool mayRead) {
  const int w = plot.Width();
  const int h = plot.Height();
  if (w <= 0 || h <= 0) return;
  canvas.SetBrush(Brush{kPastEnd, BrushStyle::Solid});
  canvas.FillRect(plot);
  if (sound == nullptr || spectrum == nullptr || span.width <= 0 || span.windowFrames == 0 || span.scroll < 0) return;

  // The levels of the columns in view, copied out of their tiles (more tiles than the cache holds may
  // be needed for a very wide picture).
  const int64_t columns = static_cast<int64_t>(static_cast<long double>(span.width) * sound->GetLength() / span.windowFrames);
  // The number of columns shown is never more than the plot width, and none when the scroll lies
  // past the take's last column.
  const int shown = static_cast<int>(std::clamp<int64_t>(columns - span.scroll, 0, w));
  if (shown == 0) return;
  std::vector<uint8_t> levels(static_cast<size_t>(shown) * kRows);
  for (int x = 0; x < shown;) {
    const int64_t column = static_cast<int64_t>(span.scroll) + x;
    const int64_t index = column / kTileColumns;
    const Tile* tile = TileFor(span.windowFrames, span.width, index, mayRead);
    const int offset = static_cast<int>(column - index * kTileColumns);
    // Each pass copies up to the tile's end or the view's end, whichever comes first.
    const int count = std::min(kTileColumns - offset, shown - x);
    // A column not made reads silence, which is white.
    if (tile != nullptr) {
      std::copy_n(tile->levels.begin() + static_cast<ptrdiff_t>(offset) * kRows, static_cast<size_t>(count) * kRows,
                  levels.begin() + static_cast<ptrdiff_t>(x) * kRows);
    }
    x += count;
  }

  // Black at the loudest level in view, white from the dynamic range below it on.
  const int loudest = *std::max_element(levels.begin(), levels.end());
  // The range in steps: 50 dB gives 100 steps. With the loudest step at 200, step 150 is grey 128,
  // and step 100 and below are white.
  const double range = std::max(options.dynamicRange, 1.0) / kLevelStep;
  std::vector<Color> grey(256);
  for (int step = 0; step < 256; ++step) {
    const double below = (loudest - step) / range;
    const int value = static_cast<int>(std::lround(255.0 * std::clamp(below, 0.0, 1.0)));
    grey[static_cast<size_t>(step)] = Color(value, value, value);
  }
  const std::unique_ptr<CanvasImage> image = canvas.CreateImage(shown, h);
  if (image == nullptr) return;
  std::vector<Color> row(static_cast<size_t>(shown));
  for (int y = 0; y < h; ++y) {
    // The level row under the middle of pixel row y.
    const int r = std::clamp(static_cast<int>((h - y - 0.5) * kRows / h), 0, kRows - 1);
    for (int x = 0; x < shown; ++x) {
      row[static_cast<size_t>(x)] = grey[levels[static_cast<size_t>(x) * kRows + static_cast<size_t>(r)]];
    }
    image->SetRow(y, row.data(), shown);
  }
  // The image is only `shown` columns wide, so the plot's white fill stays to its right.
  canvas.DrawImage(plot.left, plot.top, *image);
}

}  // namespace vowelscope
