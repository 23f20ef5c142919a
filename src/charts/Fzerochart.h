#pragma once
// The F0 chart: a stretch of the recording per plot width (two seconds unless zoomed), the waveform
// envelope faintly on black under the F0 frames judged voiced as small red squares, the playback
// cursor, a time axis in seconds (m:ss.s past a minute) along the top and a frequency axis in Hz along
// the left, linear or in semitones (each octave the same height, a dotted line and the note's name at
// labelled notes). The frequency range follows the voice of the take unless a fixed range is chosen.
// The scroll position is the column shown at the plot's left edge. The envelope comes from the peaks
// WaveRender made whenever the recording, the plot width or the view changed (RebuildWaveform,
// RenderVisible, from the take's WavePyramid when zoomed far out); a paint draws only the visible
// columns, and the dots a TrackDots found when the view changed, when the view holds one.
// In place of the waveform the plot may show the take's spectrogram (0 to 5.5 kHz on the left axis),
// with the formant track's F1 and F2 as dots over it and the F0 dots on their own scale, whose values
// are written inside the plot's right edge.
// Everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/Formantvalue.h"
#include "charts/Canvas.h"
#include "charts/Waverender.h"

namespace vowelscope {

class FZeroResult;
struct FZeroValue;
class Settings;
class SoundStream;
class Spectrogram;
class TimeView;
class TrackDots;
class WavePyramid;

// What one paint of the F0 chart shows besides the peaks and the F0 result.
struct FZeroView {
  int displayMin = 60;  // Hz, bottom of the plot
  int displayMax = 1000;
  int scrollPosition = 0;  // column at the plot's left edge
  bool playing = false;
  uint32_t playbackPosition = 0;  // frames from the start of the recording
  bool semitoneAxis = false;      // frequency on a logarithmic axis: equal steps per semitone
  uint64_t windowFrames = 22050;  // frames of sound per plot width: the zoom
  double sampleRate = 11025.0;    // of the sound, for the time axis
  int64_t peaksFrom = 0;          // the column of the take that the first peak stands for
  // The place a playback starts from, drawn while nothing plays; the selection, shaded when not empty.
  std::optional<uint64_t> cursorFrame;
  uint64_t selectionFirst = 0;  // frames, the last one excluded
  uint64_t selectionLast = 0;
  // The spectrogram in place of the waveform (null: the waveform); over it the blocks of `formants`
  // (null: none) with both formants and at least formantThreshold dB as F1 and F2 dots. showFZero off
  // leaves the F0 dots out, in either view.
  Spectrogram* spectrogram = nullptr;
  bool spectrogramMayRead = true;  // off: only the columns already made (see Spectrogram::Paint)
  const std::vector<FormantValue>* formants = nullptr;
  // Blocks of `formants` that may be read: fewer than its size while a recording still adds to it.
  size_t formantCount = kWholeTrack;
  double formantThreshold = 0.0;
  bool showFZero = true;
  // The dots of this view found ahead of the paint (null, or made for another view: found by the paint).
  const TrackDots* dots = nullptr;

  static constexpr size_t kWholeTrack = SIZE_MAX;

  // The semitone axis starts no lower than this: no F0 below it is ever measured, and a display minimum
  // of 0 Hz could not be placed on a logarithmic axis.
  static constexpr double kSemitoneAxisFloor = 50.0;

  // The display range is the settings' fixed one, or, when the settings let it follow the voice, the
  // voiced range of the take shown (VoicedRange; none: nothing voiced or nothing analysed).
  static FZeroView FromSettings(const Settings& settings, const std::optional<std::pair<int, int>>& voicedRange,
                                int scrollPosition, bool playing, uint32_t playbackPosition);

  // The display range that shows every frame drawn as voiced with a margin of about two semitones,
  // rounded outward to 10 Hz and at least half an octave wide; nothing without a voiced frame.
  static std::optional<std::pair<int, int>> VoicedRange(const FZeroResult& result);

  // The row of a frequency in a plot `height` pixels high (0 at the top edge, height at the bottom):
  // the one mapping of the dots, the axis ticks and the note lines. Nothing when the display range
  // cannot be mapped (empty; on the semitone axis also once its ends are raised to the floor) or, on
  // the semitone axis, for a frequency not above 0 Hz.
  std::optional<int> RowOf(double frequency, int height) const;
};

// FZeroView::VoicedRange of the result a chart shows, kept from paint to paint: a result that only grew
// since the last call (the live pitch of a recording) is read on from where that call stopped, another
// result from its start, so that a paint does not read the whole take again.
class VoicedRangeCache {
 public:
  std::optional<std::pair<int, int>> Of(const std::shared_ptr<const FZeroResult>& result);

 private:
  std::shared_ptr<const FZeroResult> seen;  // held, so that no other result can come at its address
  size_t scanned = 0;                       // its frames read so far
  float lowest = 0.0f, highest = 0.0f;      // Hz, of the voiced frames among them
  bool any = false;
};

// Scroll bar set-up after the waveform was rebuilt. With a page, the bar's position runs from minimum
// to maximum - pageSize + 1; pageSize is 0 (no page) when the recording is shorter than one plot width.
struct FZeroScrollRange {
  int minimum = 0;
  int maximum = 0;
  int pageSize = 0;
  int position = 0;
  friend bool operator==(const FZeroScrollRange&, const FZeroScrollRange&) = default;
};

class FZeroChart {
 public:
  static constexpr int kPlotLeft = 40;
  static constexpr int kPlotTop = 30;
  static constexpr double kWindowSeconds = 2.0;
  static constexpr uint32_t kWindowFrames = 22050;  // two seconds at 11025 Hz

  // Plot width of a chart `paintWidth` pixels wide.
  static int GetPlotWidth(int paintWidth) { return paintWidth - kPlotLeft; }

  // The whole chart into a canvas of width x height. `result` may be null (no F0 analysis yet).
  static void Paint(Canvas& canvas, int width, int height, const std::vector<WaveRender::PeakType>& peaks,
                    const FZeroResult* result, const FZeroView& view);

  // Renders the recording (null: none) into one peak per column at the scale of a chart `paintWidth`
  // pixels wide and gives the scroll bar's new set-up (position back at 0).
  static FZeroScrollRange RebuildWaveform(WaveRender& render, SoundStream* sound, int paintWidth,
                                          std::vector<WaveRender::PeakType>& peaks,
                                          uint64_t windowFrames = kWindowFrames);

  // The peaks of the columns the view shows (from its scroll position to the plot's right edge or the
  // take's end), for a paint with peaksFrom at the scroll position: what a zoomed view of a long take
  // needs, without a peak for every column of the take. With a pyramid of the sound (carried on here
  // as the sound grew), long columns come from its buckets, and a view far out costs little reading.
  static void RenderVisible(WaveRender& render, SoundStream* sound, const TimeView& view,
                            std::vector<WaveRender::PeakType>& peaks, WavePyramid* pyramid = nullptr);

  // The scroll bar's set-up for a sound of `frames` frames in a chart `paintWidth` pixels wide, as
  // RebuildWaveform gives it, but with the position at the last page: where a recording's live end is.
  static FZeroScrollRange LiveScrollRange(int paintWidth, uint64_t frames, uint64_t windowFrames = kWindowFrames);

  // The scroll position that brings the playback cursor back into view, a quarter of the plot width
  // from the left edge; nothing while the cursor is visible. `columns` is the number of peaks.
  static std::optional<int> FollowPlayback(int paintWidth, int scrollPosition, size_t columns, uint32_t position,
                                           uint64_t windowFrames = kWindowFrames);
};

}  // namespace vowelscope
