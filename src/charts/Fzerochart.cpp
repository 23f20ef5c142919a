#include "charts/Fzerochart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/Fzero.h"
#include "charts/Axisdrawer.h"
#include "charts/Drawutilities.h"
#include "charts/Formantchart.h"
#include "charts/Spectrogram.h"
#include "charts/Timeaxis.h"
#include "charts/Timeview.h"
#include "charts/Trackdots.h"
#include "charts/Wavepyramid.h"
#include "config/Settings.h"
#include "sound/Soundstream.h"

namespace vowelscope {

namespace {

const Color kAxisGrey(128, 128, 128);
// The envelope stays in the background: dim and partly see-through, so that the note lines and the
// dots over it keep their contrast.
const Color kWaveColor(110, 130, 160, 120);
const Color kCursorColor(255, 255, 255);
const Color kPlacedCursorColor(255, 210, 0);
const Color kSelectionShade(255, 255, 255, 48);
// Over the spectrogram's light grey.
const Color kLightCursorColor(0, 150, 0);
const Color kLightPlacedCursorColor(0, 80, 255);
const Color kLightSelectionShade(0, 110, 255, 40);
const Color kFZeroDotColor(255, 0, 0);
const Color kFZeroScaleColor(200, 0, 0);
const Color kF1DotColor(255, 140, 0);
const Color kF2DotColor(0, 170, 255);
const Color kUnitGrey(80, 80, 80);
const Color kNoteLineGrey(48, 48, 48);
const Color kOctaveLineGrey(72, 72, 72);
const Color kNoteNameGrey(120, 120, 120);
constexpr int kAxisMargin = 2;
constexpr int kMajorTickLength = 8;
constexpr int kMinorTickLength = 6;
constexpr int kAxisFontSize = 10;
constexpr int kNoteNameFontSize = 8;

// Playback position in columns at the chart's scale.
int64_t ColumnOf(int plotWidth, uint64_t position, uint64_t windowFrames) {
  if (windowFrames == 0) return 0;
  return static_cast<int64_t>(static_cast<uint64_t>(plotWidth) * position / windowFrames);
}

// Notes by MIDI number: A4 (440 Hz) is 69, C4 is 60.
constexpr int kNoteA4 = 69;
constexpr int kHighestNote = 200;  // far above any display range the dialog allows; bounds the loops

double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - kNoteA4) / 12.0); }

double NoteNumber(double frequency) { return kNoteA4 + 12.0 * std::log2(frequency / 440.0); }

std::string NoteLabel(int note) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return std::string(kNames[note % 12]) + std::to_string(note / 12 - 1);
}

Font LabelFont(const Canvas& canvas, int size, Color color) {
  Font font;
  font.name = canvas.GetDefaultFontName();
  font.size = size;
  font.color = color;
  return font;
}

// The notes inside the semitone axis's range and which of them are labelled.
struct SemitoneTicks {
  int firstNote = 0;
  int lastNote = -1;
  int labelEvery = 12;      // semitones between labelled notes; every C is always one of them
  bool minorTicks = false;  // a short tick at every semitone, when they stand far enough apart
  bool IsLabelled(int note) const { return note % labelEvery == 0; }
};

SemitoneTicks SemitoneTicksOf(const FZeroView& view, int height, int labelHeight) {
  SemitoneTicks ticks;
  const double lo = std::max<double>(std::min(view.displayMin, view.displayMax), FZeroView::kSemitoneAxisFloor);
  const double hi = std::max<double>(std::max(view.displayMin, view.displayMax), FZeroView::kSemitoneAxisFloor);
  if (!(hi > lo) || height <= 0) return ticks;
  ticks.firstNote = std::max(0, static_cast<int>(std::ceil(NoteNumber(lo) - 1e-9)));
  ticks.lastNote = std::min(kHighestNote, static_cast<int>(std::floor(NoteNumber(hi) + 1e-9)));
  const double pixelsPerSemitone = height / (NoteNumber(hi) - NoteNumber(lo));
  // Labels at least two label heights apart; the steps divide an octave (or are whole octaves), so the
  // labelled notes repeat in every octave and always include its C.
  ticks.labelEvery = 12;
  for (int step : {1, 2, 3, 4, 6}) {
    if (step * pixelsPerSemitone >= 2.0 * labelHeight) {
      ticks.labelEvery = step;
      break;
    }
  }
  while (ticks.labelEvery * pixelsPerSemitone < 2.0 * labelHeight && ticks.labelEvery < kHighestNote) {
    ticks.labelEvery += 12;
  }
  ticks.minorTicks = pixelsPerSemitone >= 3.0;
  return ticks;
}

// The dotted line and the name of each labelled note across the plot, under the waveform and the dots.
void DrawNoteLines(Canvas& canvas, const Rect& plot, const FZeroView& view, const SemitoneTicks& ticks) {
  FontReminder fontReminder(canvas);
  PenReminder penReminder(canvas);
  canvas.SetFont(LabelFont(canvas, kNoteNameFontSize, kNoteNameGrey));
  const BackgroundMode previousMode = canvas.GetBackgroundMode();
  canvas.SetBackgroundMode(BackgroundMode::Transparent);
  for (int note = ticks.firstNote; note <= ticks.lastNote; ++note) {
    if (!ticks.IsLabelled(note)) continue;
    const std::optional<int> row = view.RowOf(NoteFrequency(note), plot.Height());
    if (!row) continue;
    const int y = plot.top + *row;
    canvas.SetPen(Pen{note % 12 == 0 ? kOctaveLineGrey : kNoteLineGrey, PenMode::Copy, PenStyle::Dot, 1});
    canvas.MoveTo(plot.left, y);
    canvas.LineTo(plot.right, y);
    const std::string name = NoteLabel(note);
    const Size extent = canvas.TextExtent(name);
    if (y - extent.cy >= plot.top) canvas.TextOut(plot.left + 2, y - extent.cy, name);
  }
  canvas.SetBackgroundMode(previousMode);
}

// Ticks at the semitones and the frequencies of the labelled notes in whole hertz, in the band left of
// the plot; a label that would not lie wholly inside the band is left out, as on the linear axis.
void DrawSemitoneAxis(Canvas& canvas, const Rect& band, const FZeroView& view, const SemitoneTicks& ticks,
                      Color labelColor) {
  FontReminder fontReminder(canvas);
  PenReminder penReminder(canvas);
  canvas.SetPen(Pen{kAxisGrey, PenMode::Copy, PenStyle::Solid, 1});
  canvas.SetFont(LabelFont(canvas, kAxisFontSize, labelColor));
  const BackgroundMode previousMode = canvas.GetBackgroundMode();
  canvas.SetBackgroundMode(BackgroundMode::Transparent);
  for (int note = ticks.firstNote; note <= ticks.lastNote; ++note) {
    const bool labelled = ticks.IsLabelled(note);
    if (!labelled && !ticks.minorTicks) continue;
    const std::optional<int> row = view.RowOf(NoteFrequency(note), band.Height());
    if (!row) continue;
    const int y = band.top + *row;
    const int length = labelled ? kMajorTickLength : kMinorTickLength;
    canvas.MoveTo(band.right - kAxisMargin - length, y);
    canvas.LineTo(band.right - kAxisMargin, y);
    if (!labelled) continue;
    const std::string label = std::to_string(std::lround(NoteFrequency(note)));
    const Size extent = canvas.TextExtent(label);
    const Point corner{band.right - kAxisMargin - length - extent.cx, y - extent.cy / 2};
    if (corner.x >= band.left && corner.y >= band.top && corner.y + extent.cy < band.bottom) {
      canvas.TextOut(corner.x, corner.y, label);
    }
  }
  canvas.SetBackgroundMode(previousMode);
}

int LabelHeight(Canvas& canvas) {
  FontReminder fontReminder(canvas);
  canvas.SetFont(LabelFont(canvas, kAxisFontSize, Color(0, 0, 0)));
  return canvas.TextExtent("0").cy;
}

bool TimeInMinutes(double startSeconds, double spanSeconds) { return startSeconds + spanSeconds >= 60.0; }

// Seconds along the top band, the labels at least a few label widths apart at any span.
void DrawTimeAxis(Canvas& canvas, const Rect& band, double startSeconds, double spanSeconds) {
  constexpr int kTimeLabelSpacing = 70;  // pixels: room for "12:34.56" and a gap
  const AxisSteps steps = TimeAxisSteps(spanSeconds, band.Width(), kTimeLabelSpacing);
  const bool minutes = TimeInMinutes(startSeconds, spanSeconds);
  AxisDrawer time;
  time.SetRange(startSeconds, startSeconds + spanSeconds);
  time.SetInterval(steps.step);
  time.SetMajorEvery(steps.majorEvery);
  time.SetOnFormatLabel([labelStep = steps.step * steps.majorEvery, minutes](const AxisDrawer&, double value) {
    return TimeLabel(value, labelStep, minutes);
  });
  time.SetPosition(AxisPosition::Top);
  time.SetMajorTickLength(kMajorTickLength);
  time.SetMinorTickLength(kMinorTickLength);
  time.SetMargin(kAxisMargin);
  time.SetTickColor(kAxisGrey);
  time.DrawAxis(canvas, band);
}

// The units of both axes in the corner above the frequency band: the time unit at the top right,
// beside the time labels, Hz at the bottom left, over the frequency labels.
void DrawUnits(Canvas& canvas, const Rect& corner, bool minutes, const std::string& frequencyUnit) {
  FontReminder fontReminder(canvas);
  canvas.SetFont(LabelFont(canvas, kNoteNameFontSize, kUnitGrey));
  const BackgroundMode previousMode = canvas.GetBackgroundMode();
  canvas.SetBackgroundMode(BackgroundMode::Transparent);
  const std::string time = TimeUnit(minutes);
  const Size timeExtent = canvas.TextExtent(time);
  canvas.TextOut(corner.right - timeExtent.cx - 2, corner.top + 2, time);
  const Size hzExtent = canvas.TextExtent(frequencyUnit);
  canvas.TextOut(corner.left + 2, corner.bottom - hzExtent.cy - 1, frequencyUnit);
  canvas.SetBackgroundMode(previousMode);
}

// The waveform's envelope from the peaks of the columns shown, under everything else.
void DrawWaveform(Canvas& canvas, const Rect& plot, const std::vector<WaveRender::PeakType>& peaks,
                  const FZeroView& view) {
  if (peaks.empty()) return;
  const int w = plot.Width();
  const int h = plot.Height();
  const int p = view.scrollPosition;
  canvas.SetPen(Pen{kWaveColor, PenMode::Copy, PenStyle::Solid, 1});
  const int middle = h / 2;
  canvas.MoveTo(plot.left, plot.top + middle);
  // peaks[0] is column peaksFrom of the take.
  const int64_t from = view.peaksFrom;
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(p) + w, from + static_cast<int64_t>(peaks.size()));
  for (int64_t c = std::max<int64_t>({p, 0, from}); c < last; ++c) {
    const int x = plot.left + static_cast<int>(c - p);
    const WaveRender::PeakType& peak = peaks[static_cast<size_t>(c - from)];
    const int y1 = TruncToPixel(middle - h * static_cast<double>(peak.minimum) / 65535.0);
    const int y2 = TruncToPixel(middle - h * static_cast<double>(peak.maximum) / 65535.0);
    canvas.LineTo(x, plot.top + y1);
    canvas.LineTo(x, plot.top + y2);
  }
}

// The dots of the tracks, each track in its colour.
void DrawDots(Canvas& canvas, const Rect& plot, const TrackDots& dots) {
  std::optional<TrackDots::Kind> brush;
  dots.ForEachRun([&](const TrackDots::Run& run) {
    if (run.kind != brush) {
      brush = run.kind;
      const Color colour = run.kind == TrackDots::Kind::FZero ? kFZeroDotColor
                           : run.kind == TrackDots::Kind::F1  ? kF1DotColor
                                                              : kF2DotColor;
      canvas.SetBrush(Brush{colour, BrushStyle::Solid});
    }
    const int x = plot.left + run.x;
    constexpr int reach = TrackDots::kDotReach;
    canvas.FillRect(Rect{x - reach, plot.top + run.top - reach, x + reach, plot.top + run.bottom + reach});
  });
}

// A frequency axis in hertz along the band's right edge, labels left of the ticks, spaced by the
// band's height.
void DrawLinearAxis(Canvas& canvas, const Rect& band, double minimum, double maximum, Color labelColor,
                    bool kilohertz = false) {
  AxisDrawer frequency;
  // "5000" does not fit beside its tick in the band; "5" does, under the unit kHz.
  if (kilohertz) {
    frequency.SetOnFormatLabel([](const AxisDrawer&, double value) {
      const double khz = value / 1000.0;
      char text[16];
      std::snprintf(text, sizeof text, khz == std::floor(khz) ? "%.0f" : "%.1f", khz);
      return std::string(text);
    });
  }
  frequency.SetRange(minimum, maximum);
  const AxisSteps steps = ValueAxisSteps(maximum - minimum, std::max(band.Height(), 0), 2 * LabelHeight(canvas));
  frequency.SetInterval(steps.step);
  frequency.SetMajorEvery(steps.majorEvery);
  frequency.SetPosition(AxisPosition::Left);
  frequency.SetReversed(true);
  frequency.SetMajorTickLength(kMajorTickLength);
  frequency.SetMinorTickLength(kMinorTickLength);
  frequency.SetMargin(kAxisMargin);
  frequency.SetTickColor(kAxisGrey);
  frequency.SetLabelColor(labelColor);
  frequency.DrawAxis(canvas, band);
}

}  // namespace

FZeroView FZeroView::FromSettings(const Settings& settings, const std::optional<std::pair<int, int>>& voicedRange,
                                  int scrollPosition, bool playing, uint32_t playbackPosition) {
  FZeroView view;
  view.displayMin = settings.GetF0DisplayMin();
  view.displayMax = settings.GetF0DisplayMax();
  view.scrollPosition = scrollPosition;
  view.playing = playing;
  view.playbackPosition = playbackPosition;
  view.semitoneAxis = settings.GetFZeroSemitoneAxis();
  if (settings.GetFZeroFollowVoice() && voicedRange) {
    view.displayMin = voicedRange->first;
    view.displayMax = voicedRange->second;
  }
  return view;
}

namespace {

// Widens lowest ... highest (`any`: whether they hold a frame yet) to the voiced frames of values[from...].
void WidenToVoiced(const std::vector<FZeroValue>& values, size_t from, float& lowest, float& highest, bool& any) {
  for (size_t i = from; i < values.size(); ++i) {
    const FZeroValue& value = values[i];
    if (!IsVoiced(value) || !std::isfinite(value.frequency)) continue;
    lowest = any ? std::min(lowest, value.frequency) : value.frequency;
    highest = any ? std::max(highest, value.frequency) : value.frequency;
    any = true;
  }
}

// The display range around voiced frames from `lowest` to `highest` Hz, as VoicedRange describes it.
std::pair<int, int> RangeAround(float lowest, float highest) {
  constexpr double kMargin = 1.15;         // about 2.4 semitones each way
  constexpr double kNarrowest = 1.4142;    // half an octave
  double lo = lowest / kMargin;
  double hi = highest * kMargin;
  if (hi < lo * kNarrowest) {
    const double centre = std::sqrt(lo * hi);
    lo = centre / std::sqrt(kNarrowest);
    hi = centre * std::sqrt(kNarrowest);
  }
  const int bottom = std::max(0, static_cast<int>(std::floor(lo / 10.0)) * 10);
  const int top = std::max(bottom + 10, static_cast<int>(std::ceil(hi / 10.0)) * 10);
  return std::make_pair(bottom, top);
}

}  // namespace

std::optional<std::pair<int, int>> FZeroView::VoicedRange(const FZeroResult& result) {
  float lowest = 0.0f, highest = 0.0f;
  bool any = false;
  WidenToVoiced(result.values, 0, lowest, highest, any);
  if (!any) return std::nullopt;
  return RangeAround(lowest, highest);
}

std::optional<std::pair<int, int>> VoicedRangeCache::Of(const std::shared_ptr<const FZeroResult>& result) {
  if (result != seen || (result != nullptr && result->values.size() < scanned)) {
    seen = result;
    scanned = 0;
    any = false;
  }
  if (result == nullptr) return std::nullopt;
  WidenToVoiced(result->values, scanned, lowest, highest, any);
  scanned = result->values.size();
  if (!any) return std::nullopt;
  return RangeAround(lowest, highest);
}

std::optional<int> FZeroView::RowOf(double frequency, int height) const {
  if (!semitoneAxis) {
    const double range = static_cast<double>(displayMax) - displayMin;
    if (range == 0.0) return std::nullopt;
    return TruncToPixel(height - height * (frequency - displayMin) / range);
  }
  const double lo = std::max<double>(displayMin, kSemitoneAxisFloor);
  const double hi = std::max<double>(displayMax, kSemitoneAxisFloor);
  if (lo == hi || !(frequency > 0.0)) return std::nullopt;
  return TruncToPixel(height - height * std::log(frequency / lo) / std::log(hi / lo));
}

void FZeroChart::Paint(Canvas& canvas, int width, int height, const std::vector<WaveRender::PeakType>& peaks,
                       const FZeroResult* result, const FZeroView& view) {
  canvas.SetBrush(Brush{canvas.GetButtonFaceColor(), BrushStyle::Solid});
  canvas.FillRect(Rect{0, 0, width, height});

  const Rect plot{kPlotLeft, kPlotTop, width, height};
  const int w = plot.Width();
  const int h = plot.Height();
  const int p = view.scrollPosition;
  // The spectrogram is light where the waveform's plot is black: the marks over it change colour.
  const bool light = view.spectrogram != nullptr;
  if (w > 0 && h > 0) {
    ClipCanvas clip(canvas, plot);
    if (light) {
      view.spectrogram->Paint(canvas, plot, SpectrogramSpan{view.windowFrames, p, w}, view.spectrogramMayRead);
    } else {
      canvas.SetBrush(Brush{Color(0, 0, 0), BrushStyle::Solid});
      canvas.FillRect(plot);
      DrawWaveform(canvas, plot, peaks, view);
      if (view.semitoneAxis) DrawNoteLines(canvas, plot, view, SemitoneTicksOf(view, h, LabelHeight(canvas)));
    }

    if (view.selectionLast > view.selectionFirst) {
      const auto edge = [&](uint64_t frame) {
        return static_cast<int>(std::clamp<int64_t>(ColumnOf(w, frame, view.windowFrames) - p, -1, w));
      };
      // At least a column wide, so that a short selection at a far zoom still shows.
      const int left = edge(view.selectionFirst);
      const int right = std::max(edge(view.selectionLast), left + 1);
      canvas.SetBrush(Brush{light ? kLightSelectionShade : kSelectionShade, BrushStyle::Solid});
      canvas.FillRect(Rect{plot.left + left, plot.top, plot.left + right, plot.bottom});
    }
    if (!view.playing && view.cursorFrame) {
      canvas.SetPen(Pen{light ? kLightPlacedCursorColor : kPlacedCursorColor, PenMode::Copy, PenStyle::Solid, 1});
      const int x = static_cast<int>(std::clamp<int64_t>(ColumnOf(w, *view.cursorFrame, view.windowFrames) - p, -1, w));
      canvas.MoveTo(plot.left + x, plot.top);
      canvas.LineTo(plot.left + x, plot.bottom);
    }

    if (view.playing) {
      canvas.SetPen(Pen{light ? kLightCursorColor : kCursorColor, PenMode::Copy, PenStyle::Solid, 1});
      const int x = static_cast<int>(std::clamp<int64_t>(ColumnOf(w, view.playbackPosition, view.windowFrames) - p, -1, w));
      canvas.MoveTo(plot.left + x, plot.top);
      canvas.LineTo(plot.left + x, plot.bottom);
    }

    // The dots the view keeps when they are this paint's, else found now.
    std::optional<TrackDots> found;
    const TrackDots* dots = view.dots;
    if (dots == nullptr || !dots->IsFor(result, view, w, h)) {
      found = TrackDots::Of(result, view, w, h);
      dots = &*found;
    }
    DrawDots(canvas, plot, *dots);
  }

  const double rate = view.sampleRate > 0.0 ? view.sampleRate : kWindowFrames / kWindowSeconds;
  const double span = static_cast<double>(view.windowFrames) / rate;
  const double t0 = w > 0 ? static_cast<double>(p) * span / w : 0.0;
  DrawTimeAxis(canvas, Rect{kPlotLeft, 0, width, kPlotTop}, t0, span);
  DrawUnits(canvas, Rect{0, 0, kPlotLeft, kPlotTop}, TimeInMinutes(t0, span), light ? "kHz" : "Hz");

  const Rect band{0, kPlotTop, kPlotLeft, height};
  if (light) {
    // The spectrogram's frequencies along the left, the F0 dots' own scale inside the plot's right edge.
    DrawLinearAxis(canvas, band, 0.0, Spectrogram::TopFrequency(rate), Color(0, 0, 0), true);
    if (view.showFZero && w > 0 && h > 0) {
      ClipCanvas clip(canvas, plot);
      const Rect inside{std::max(plot.left, plot.right - kPlotLeft), plot.top, plot.right, plot.bottom};
      if (view.semitoneAxis) {
        DrawSemitoneAxis(canvas, inside, view, SemitoneTicksOf(view, inside.Height(), LabelHeight(canvas)),
                         kFZeroScaleColor);
      } else {
        DrawLinearAxis(canvas, inside, view.displayMin, view.displayMax, kFZeroScaleColor);
      }
    }
    return;
  }
  if (view.semitoneAxis) {
    DrawSemitoneAxis(canvas, band, view, SemitoneTicksOf(view, band.Height(), LabelHeight(canvas)), Color(0, 0, 0));
    return;
  }
  DrawLinearAxis(canvas, band, view.displayMin, view.displayMax, Color(0, 0, 0));
}

FZeroScrollRange FZeroChart::RebuildWaveform(WaveRender& render, SoundStream* sound, int paintWidth,
                                             std::vector<WaveRender::PeakType>& peaks, uint64_t windowFrames) {
  const int w = std::max(GetPlotWidth(paintWidth), 0);
  const uint64_t length = sound != nullptr ? sound->GetLength() : 0;
  const uint64_t columns = windowFrames > 0 ? static_cast<uint64_t>(w) * length / windowFrames : 0;
  // Stale peaks of an earlier recording must not show where a failed read stops the rendering.
  peaks.assign(static_cast<size_t>(columns), WaveRender::PeakType{});
  if (columns > 0) {
    sound->Seek(0, kSeekBegin);
    render.Render(*sound, peaks.size(), peaks.data());
  }
  FZeroScrollRange range = LiveScrollRange(paintWidth, length, windowFrames);
  range.position = 0;
  return range;
}

FZeroScrollRange FZeroChart::LiveScrollRange(int paintWidth, uint64_t frames, uint64_t windowFrames) {
  const int w = std::max(GetPlotWidth(paintWidth), 0);
  const uint64_t columns = windowFrames > 0 ? static_cast<uint64_t>(w) * frames / windowFrames : 0;
  FZeroScrollRange range;
  range.maximum = static_cast<int>(columns);
  range.pageSize = static_cast<uint64_t>(w) <= columns ? w : 0;  // a page longer than the range is not applied
  range.position = range.pageSize > 0 ? range.maximum - range.pageSize + 1 : 0;
  return range;
}

std::optional<int> FZeroChart::FollowPlayback(int paintWidth, int scrollPosition, size_t columns, uint32_t position,
                                              uint64_t windowFrames) {
  const int w = GetPlotWidth(paintWidth);
  if (w <= 0) return std::nullopt;
  const int64_t x = ColumnOf(w, position, windowFrames);
  if (x >= scrollPosition && x < static_cast<int64_t>(scrollPosition) + w) return std::nullopt;
  return static_cast<int>(std::clamp<int64_t>(x - w / 4, 0, static_cast<int64_t>(columns)));
}

}  // namespace vowelscope

namespace vowelscope {

void FZeroChart::RenderVisible(WaveRender& render, SoundStream* sound, const TimeView& view,
                               std::vector<WaveRender::PeakType>& peaks, WavePyramid* pyramid) {
  const int w = view.GetPlotWidth();
  const int64_t columns = std::clamp<int64_t>(view.GetColumns() - view.GetScroll(), 0, w);
  peaks.assign(static_cast<size_t>(columns), WaveRender::PeakType{});
  if (columns == 0 || sound == nullptr) return;
  const uint64_t first = view.FrameAt(0);
  const uint64_t last = view.FrameAt(static_cast<int>(columns));
  if (last <= first) return;
  if (pyramid != nullptr && WavePyramid::Pays((last - first) / static_cast<uint64_t>(columns))) {
    // Made on from where it stopped: the first view of a take reads it once, every later one little.
    pyramid->Extend(*sound);
    pyramid->Render(*sound, first, last - first, peaks.size(), peaks.data());
    return;
  }
  if (!sound->Seek(static_cast<int>(first), kSeekBegin)) return;
  render.Render(*sound, peaks.size(), peaks.data(), last - first);
}

}  // namespace vowelscope
