#pragma once
// The lower chart of the window as one object: which stretch of the take it shows (the zoom, the scroll,
// the play cursor and the selection), and what it keeps so that a paint stays cheap whatever the take:
// the peaks of the columns in view, the take's wave pyramid, the dots of the view shown, the
// spectrogram's tiles and, while recording, a view of the part recorded so far. The window tells it
// what happened (a new take, the take grew, the view or the settings changed, the mouse) and has it
// paint; every cache is brought up to date here, so none can outlive its take or its view.
//
// The take is read through a LowerViewSource at the moment it is needed, since whether the sound and
// the tracks may be read changes under the window (a recording, an analysis on the worker).
// No toolkit; everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/Formantvalue.h"
#include "charts/Canvas.h"
#include "charts/Fzerochart.h"
#include "charts/Spectrogram.h"
#include "charts/Timereading.h"
#include "charts/Timeview.h"
#include "charts/Trackdots.h"
#include "charts/Wavepyramid.h"
#include "charts/Waverender.h"
#include "engine/Engine.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {

class FZeroResult;
class Settings;
class SoundStream;

// Where the lower chart reads the take from.
class LowerViewSource {
 public:
  virtual ~LowerViewSource() = default;
  // The capture thread appends to the sound and the formant track: neither is read then, only the live take.
  virtual bool IsRecording() const = 0;
  // The worker may be replacing the sound and the tracks: the tracks are not read, nor new spectrogram columns.
  virtual bool IsAnalysing() const = 0;
  // The take's sound, rewound; null when there is none.
  virtual SoundStream* GetSound() = 0;
  virtual const std::vector<FormantValue>* GetFormantTrack() const = 0;
  // The F0 result the chart shows (the live pitch while recording); null when there is none.
  virtual std::shared_ptr<const FZeroResult> GetShownFZero() const = 0;
  // While recording, the part recorded so far that may be read.
  virtual Engine::LiveTake GetLiveTake() const = 0;
};

// The Engine's take, as the window shows it.
class EngineViewSource : public LowerViewSource {
 public:
  explicit EngineViewSource(Engine& engine) : engine(engine) {}
  bool IsRecording() const override { return engine.IsRecording(); }
  bool IsAnalysing() const override { return engine.IsAnalysing(); }
  SoundStream* GetSound() override;
  const std::vector<FormantValue>* GetFormantTrack() const override { return engine.GetFormantTrack(); }
  std::shared_ptr<const FZeroResult> GetShownFZero() const override;
  Engine::LiveTake GetLiveTake() const override { return engine.GetLiveTake(); }

 private:
  Engine& engine;
};

class LowerView {
 public:
  // Both outlive the view; the settings are read at every use (the window writes them).
  LowerView(std::unique_ptr<LowerViewSource> source, const Settings& settings);

  // What the window and the tests look at.
  const TimeView& GetTimeView() const { return timeView; }
  // The peaks of the columns in view, the first one standing for the take's column GetPeaksFrom().
  const std::vector<WaveRender::PeakType>& GetPeaks() const { return peaks; }
  int64_t GetPeaksFrom() const { return peaksFrom; }
  const WavePyramid& GetPyramid() const { return pyramid; }
  const TrackDots& GetDots() const { return dots; }
  const Spectrogram& GetSpectrogram() const { return spectrogram; }
  const std::optional<uint64_t>& GetPlayCursor() const { return playCursor; }
  const TimeView::Stretch& GetSelection() const { return selection; }
  bool HasSelection() const { return selection.last > selection.first; }

  // The take. A new take (or, while recording, the end of the last one): the caches, the cursor and the
  // selection of the last take go, and the view starts at the new take's start at the default zoom, in a
  // plot `plotWidth` columns wide. False while recording: the recording's first growth shows it then.
  bool NewTake(int plotWidth);
  // A recording began: the last take's waveform goes at once.
  void BeginRecording() { peaks.clear(); }
  // The recording reached `frames` frames (as far as its F0 track): the view's length, its left edge at
  // `scroll`, and the waveform and the spectrogram of the part recorded so far.
  void Grow(uint64_t frames, int64_t scroll);

  // The view. Each change is shown by ViewChanged, which the window calls once it is done.
  void SetPlotWidth(int pixels) { timeView.SetPlotWidth(pixels); }
  void SetScroll(int64_t column) { timeView.SetScroll(column); }
  // False when the view did not move.
  bool ScrollBy(int64_t columns);
  bool ZoomBy(double factor, int anchor) { return timeView.ZoomBy(factor, anchor); }
  void ZoomWhole() { timeView.ZoomWhole(); }
  bool ZoomToSelection();
  // The scroll position that brings the playback at `position` back into a chart `paintWidth` wide.
  bool FollowPlayback(int paintWidth, uint32_t position);
  // The peaks and the spectrogram's columns of the view as it is now (not while recording, when the
  // capture appends to the sound).
  void ViewChanged();
  // The spectrogram's band and range as the settings have them now.
  void SettingsChanged();

  // The mouse, in plot columns. The hover is -1 when the mouse is elsewhere.
  void SetHover(int x) { hoverX = x; }
  int GetHover() const { return hoverX; }
  // The column zoom keys hold in place: the mouse's, else the playback cursor's (`playback`, in frames of
  // the take, while something plays) when it is shown, else the middle.
  int ZoomAnchor(std::optional<uint32_t> playback) const;
  void Press(int x);
  // True when the drag changed the selection (never while recording).
  bool Drag(int x);
  // A click (a release without a drag) places the cursor and drops the selection; true when it did.
  // `droppedSelection` tells whether there was a selection to drop.
  bool Release(int x, bool& droppedSelection);
  // The cursor, the selection and a press in progress go.
  void ClearCursor();
  // What Space plays: the selection, else from the cursor to the end, else the whole take.
  TimeView::Stretch StretchToPlay() const;

  // The time, F0, formants and level at plot column x; nothing outside the take or while recording.
  std::optional<TimeReading> ReadingAt(int x);

  // The chart into a canvas of width x height, with the playback cursor while something plays.
  void Paint(Canvas& canvas, int width, int height, std::optional<uint32_t> playback);
  // The same stretch of the take into a picture of width x height, through caches of its own so that the
  // window's stay those of its screen.
  void PaintPicture(Canvas& canvas, int width, int height, std::optional<uint32_t> playback);

 private:
  // The paint's view: the settings, the cursor, the selection, the spectrogram.
  FZeroView MakeView(const std::shared_ptr<const FZeroResult>& result, int scroll, int64_t from,
                     std::optional<uint32_t> playback);
  // The spectrogram and the tracks over it, when they are to be shown.
  void SetSpectrogramOf(FZeroView& view);
  // Every cache of the last take goes.
  void ForgetTake();
  void ShowLiveTake();

  std::unique_ptr<LowerViewSource> source;
  const Settings& settings;
  TimeView timeView;
  WaveRender render;
  std::vector<WaveRender::PeakType> peaks;
  int64_t peaksFrom = 0;  // the column of the take that peaks[0] stands for
  // The take's bucket peaks, from which a view far out takes its waveform, and the dots of the view
  // shown, found when it changed: both go with the take.
  WavePyramid pyramid;
  TrackDots dots;
  Spectrogram spectrogram;
  // The range the chart follows the voice with, read from the shown result only as far as it is new.
  VoicedRangeCache voicedRange;
  // While recording: the part recorded so far (a view of the sound, which does not move while it records)
  // and its formant blocks, shown as the take grows, the waveform and the spectrogram column by column.
  std::unique_ptr<SoundMemoryStream> liveSound;
  Engine::LiveTake liveTake;
  // The play cursor a click places and the selection a drag makes, in frames of the take.
  std::optional<uint64_t> playCursor;
  TimeView::Stretch selection;
  int hoverX = -1;
  int pressX = -1;  // plot column of the press while the left button is held
  bool dragged = false;
};

}  // namespace vowelscope
