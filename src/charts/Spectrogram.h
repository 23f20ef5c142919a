#pragma once
// The spectrogram of a take as the lower chart shows it: one column of levels per plot column, from
// 0 Hz at the bottom to 5.5 kHz (or half the sample rate, when lower) at the top, dark where the sound
// is loud, in a grey scale that spans a dynamic range below the loudest column in view.
//
// A column is the power spectrum of a Hann window centred in its stretch of the take: about 5 ms (a
// wide band, which shows formants as bars and each glottal pulse as a stripe) or about 30 ms (a narrow
// band, which resolves the harmonics). Zoomed out, where a column stands for more sound than a window,
// the spectra of a few windows spread over it are averaged, so the cost of a column is bounded whatever
// the zoom, and the picture of a two-hour take costs as much as that of a second.
//
// Columns are made in tiles of kTileColumns, only when a paint (or Prepare) needs them, and at most
// kMaxTiles are kept, the least recently used going first: the memory is bounded too. A tile belongs to
// one zoom and plot width, so scrolling reuses it and the same column always shows the same sound.
// A take that grows (a recording, read through a view of the part recorded so far) keeps its tiles:
// only the columns that were not whole when made are made again, so the live end costs a few columns
// per block. Everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/Powerspectrum.h"
#include "charts/Canvas.h"

namespace vowelscope {

class SoundStream;

struct SpectrogramOptions {
  bool narrowBand = false;
  double dynamicRange = 50.0;  // dB from the darkest grey to white
  friend bool operator==(const SpectrogramOptions&, const SpectrogramOptions&) = default;
};

// The stretch of the take a paint shows: plot column x stands for the frames from
// (scroll + x) * windowFrames / width on, as on the rest of the lower chart.
struct SpectrogramSpan {
  uint64_t windowFrames = 0;  // frames per plot width
  int scroll = 0;             // the take's column at the plot's left edge
  int width = 0;              // plot columns
};

class Spectrogram {
 public:
  static constexpr double kWideBandSeconds = 0.005;
  static constexpr double kNarrowBandSeconds = 0.03;
  static constexpr double kTopFrequency = 5500.0;  // Hz
  static constexpr int kRows = 256;                // levels per column, evenly from 0 Hz to the top
  static constexpr int kTileColumns = 128;
  static constexpr size_t kMaxTiles = 48;          // 48 x 128 x 256 levels: 1.5 MiB
  static constexpr int kWindowsPerColumn = 3;      // at most, averaged, where a column is long
  static constexpr double kLevelStep = 0.5;        // dB per stored step; levels run 0 ... 127.5 dB

  Spectrogram();
  ~Spectrogram();
  Spectrogram(const Spectrogram&) = delete;
  Spectrogram& operator=(const Spectrogram&) = delete;

  // The take shown from now on (null: none); every tile goes. Only 16-bit sound is pictured.
  void SetSound(SoundStream* sound);
  // The same take, longer (its first frames unchanged), from now on read through `sound`: the tiles
  // stay, and the columns that reached past the old end are made again when next shown.
  void Grow(SoundStream* sound);
  // A new band drops the tiles; a new dynamic range only repaints.
  void SetOptions(const SpectrogramOptions& value);
  const SpectrogramOptions& GetOptions() const { return options; }

  // The top of the frequency scale for a sound at `sampleRate`.
  static double TopFrequency(double sampleRate);
  // The row of `frequency` in a plot `height` pixels high whose top is TopFrequency(sampleRate): 0 at
  // the top edge, height at the bottom; nothing above the top or below 0 Hz.
  static std::optional<int> RowOf(double frequency, int height, double sampleRate);

  // Makes the tiles the span shows and keeps them: what a zoom or a scroll costs, done before a paint.
  void Prepare(const SpectrogramSpan& span);
  // The columns the span shows into `plot` (its width should be the span's), white past the take's end.
  // Without `mayRead` (while another thread may be replacing the sound) only the tiles already made
  // are shown and the rest is white.
  void Paint(Canvas& canvas, const Rect& plot, const SpectrogramSpan& span, bool mayRead = true);

  // The levels of one column, kRows values in dB from 0 Hz up: the frames first ... last - 1 of the
  // take, or the window at `first` when that stretch is shorter than a window. Empty without a sound.
  std::vector<float> ColumnLevels(uint64_t first, uint64_t last);

  size_t GetTileCount() const { return tiles.size(); }

 private:
  struct Tile {
    uint64_t windowFrames = 0;
    int width = 0;
    int64_t index = 0;             // the take's columns index * kTileColumns on
    std::vector<uint8_t> levels;   // kRows per column, column after column, in steps of kLevelStep
    int whole = 0;                 // leading columns made of sound wholly inside the take
    uint64_t madeAt = 0;           // the take's length when the others were made
  };
  // Makes the tile's columns from `from` on, as far as the take reaches.
  void MakeColumns(Tile& tile, int from);
  // The tile, made now when it is not kept (null then without mayRead).
  const Tile* TileFor(uint64_t windowFrames, int width, int64_t index, bool mayRead = true);
  void MakeColumn(uint64_t first, uint64_t last, uint8_t* levels);
  // The window's samples centred on `centre` into `frame`, zeros outside the take.
  void ReadWindow(uint64_t centre, std::vector<float>& frame);
  void ResetAnalysis();

  SoundStream* sound = nullptr;
  SpectrogramOptions options;
  std::unique_ptr<PowerSpectrum> spectrum;
  std::list<Tile> tiles;  // most recently used first
  std::vector<float> frame;
  std::vector<float> binLevels;
  std::vector<float> sum;
  std::vector<int16_t> samples;
};

}  // namespace vowelscope
