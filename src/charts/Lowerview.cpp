/*
 * Keeps the lower chart's time view and every cache derived from the take, refreshing them as the
 * window reports events. NewTake resets the caches and the view, and ViewChanged renders the peaks
 * and prepares spectrogram columns. While recording, Grow with ShowLiveTake works only from the
 * live take the source hands out, never from the sound. Press, Drag and Release turn mouse columns
 * into a play cursor or a selection. Paint and PaintPicture build an FZeroView through MakeView;
 * the picture uses a copied TimeView and peaks of its own.
 */
#include "charts/Lowerview.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "config/Settings.h"

namespace vowelscope {

namespace {

// Once a press has moved this far, dragged stays true, so later small moves still stretch the
// selection.
constexpr int kDragPixels = 3;  // a press that moves less than this is a click

}  // namespace

SoundStream* EngineViewSource::GetSound() { return engine.GetSound(); }

std::shared_ptr<const FZeroResult> EngineViewSource::GetShownFZero() const { return engine.GetTake().GetShownFZero(); }

LowerView::LowerView(std::unique_ptr<LowerViewSource> source, const Settings& settings)
    : source(std::move(source)), settings(settings) {}

void LowerView::ForgetTake() {
  pyramid.Clear();
  dots.Forget();
  liveSound.reset();
  liveTake = {};
}

bool LowerView::NewTake(int plotWidth) {
  ClearCursor();
  ForgetTake();
  // While recording the capture thread is still appending to the sound; the recording's growth shows it.
  const bool recording = source->IsRecording();
  // During a recording the spectrogram is handed no sound, so it cannot read one the capture is
  // still writing.
  spectrogram.SetSound(recording ? nullptr : source->GetSound());
  if (recording) return false;
  SoundStream* sound = source->GetSound();
  timeView.SetTake(sound != nullptr ? sound->GetLength() : 0,
                   sound != nullptr ? sound->GetFormat().GetSampleRate() : TimeView::kDefaultWindowFrames / 2.0);
  timeView.SetPlotWidth(plotWidth);
  ViewChanged();
  return true;
}

void LowerView::Grow(uint64_t frames, int64_t scroll) {
  timeView.SetLength(frames);
  timeView.SetScroll(scroll);
  ShowLiveTake();
}

void LowerView::ShowLiveTake() {
  const Engine::LiveTake live = source->GetLiveTake();
  // Nothing recorded yet: the last views stay as they are.
  if (live.samples == nullptr || live.frames == 0) return;
  auto grown = std::make_unique<SoundMemoryStream>(const_cast<int16_t*>(live.samples), live.frames,
                                                   Engine::GetSoundFormat());
  // Fewer frames than the stream shown before means a new recording has started rather than the
  // old one growing.
  if (liveSound == nullptr || live.frames < liveSound->GetLength()) {
    // The recording's first block: the views of the last take go.
    pyramid.Clear();
    dots.Forget();
    spectrogram.SetSound(grown.get());
  } else {
    spectrogram.Grow(grown.get());
  }
  // The old stream is released only after the spectrogram has been given the new one.
  liveSound = std::move(grown);
  liveTake = live;
  FZeroChart::RenderVisible(render, liveSound.get(), timeView, peaks, &pyramid);
  // peaksFrom records which take column peaks[0] stands for, so Paint can line the peaks up.
  peaksFrom = timeView.GetScroll();
  if (settings.GetShowSpectrogram()) {
    spectrogram.Prepare(SpectrogramSpan{timeView.GetWindowFrames(), timeView.GetScroll(), timeView.GetPlotWidth()});
  }
}

bool LowerView::ScrollBy(int64_t columns) {
  const int before = timeView.GetScroll();
  timeView.ScrollBy(columns);
  return timeView.GetScroll() != before;
}

bool LowerView::ZoomToSelection() {
  if (!HasSelection()) return false;
  timeView.ZoomTo(selection.first, selection.last);
  return true;
}

bool LowerView::FollowPlayback(int paintWidth, uint32_t position) {
  // An empty result means the playback is still in view and the scroll stays.
  const std::optional<int> scroll =
      FZeroChart::FollowPlayback(paintWidth, timeView.GetScroll(), static_cast<size_t>(timeView.GetColumns()), position,
                                 timeView.GetWindowFrames());
  if (!scroll) return false;
  timeView.SetScroll(*scroll);
  return true;
}

void LowerView::ViewChanged() {
  // While recording the capture thread appends to the sound: no waveform then.
  if (source->IsRecording()) return;
  FZeroChart::RenderVisible(render, source->GetSound(), timeView, peaks, &pyramid);
  peaksFrom = timeView.GetScroll();
  // The spectrogram's columns of the view made ahead of the paint, where reading the sound is safe.
  if (settings.GetShowSpectrogram()) {
    spectrogram.Prepare(SpectrogramSpan{timeView.GetWindowFrames(), timeView.GetScroll(), timeView.GetPlotWidth()});
  }
}

void LowerView::SettingsChanged() {
  spectrogram.SetOptions(SpectrogramOptions{settings.GetSpectrogramNarrowBand(),
                                            static_cast<double>(settings.GetSpectrogramRange())});
}

int LowerView::ZoomAnchor(std::optional<uint32_t> playback) const {
  const int width = timeView.GetPlotWidth();
  if (hoverX >= 0 && hoverX < width) return hoverX;
  if (playback) {
    // ColumnOf can be negative or past the width when the playback is off screen, and then the
    // middle is used.
    const int64_t cursor = timeView.ColumnOf(*playback);
    if (cursor >= 0 && cursor < width) return static_cast<int>(cursor);
  }
  return width / 2;
}

void LowerView::Press(int x) {
  pressX = x;
  dragged = false;
}

bool LowerView::Drag(int x) {
  if (pressX < 0 || source->IsRecording()) return false;
  if (!dragged && std::abs(x - pressX) < kDragPixels) return false;
  dragged = true;
  selection = timeView.StretchBetween(pressX, x);
  return true;
}

bool LowerView::Release(int x, bool& droppedSelection) {
  droppedSelection = false;
  // Whether this was a click is decided before pressX is reset, since the reset ends the press.
  const bool click = pressX >= 0 && !dragged;
  pressX = -1;
  // With an empty take, FrameAt would have no frame to give.
  if (!click || source->IsRecording() || timeView.GetLength() == 0) return false;
  playCursor = timeView.FrameAt(x);
  droppedSelection = HasSelection();
  selection = {};
  return true;
}

void LowerView::ClearCursor() {
  playCursor.reset();
  selection = {};
  pressX = -1;
}

TimeView::Stretch LowerView::StretchToPlay() const {
  const uint64_t length = timeView.GetLength();
  if (HasSelection()) return selection;
  // A cursor at or past the end would play nothing, so the whole take plays instead.
  if (playCursor && *playCursor < length) return TimeView::Stretch{*playCursor, length};
  return TimeView::Stretch{0, length};
}

std::optional<TimeReading> LowerView::ReadingAt(int x) {
  if (x < 0 || x >= timeView.GetPlotWidth() || timeView.GetLength() == 0 || source->IsRecording()) return std::nullopt;
  const uint64_t frame = timeView.FrameAt(x);
  const std::shared_ptr<const FZeroResult> result = source->GetShownFZero();
  // The formant track is the worker's while it analyses.
  const std::vector<FormantValue>* track = source->IsAnalysing() ? nullptr : source->GetFormantTrack();
  return vowelscope::ReadingAt(frame, timeView.GetSampleRate(), result.get(), track);
}

void LowerView::SetSpectrogramOf(FZeroView& view) {
  if (!settings.GetShowSpectrogram()) return;
  // While recording, spectrogramMayRead is left as MakeView's FromSettings set it, and only
  // liveTake's formant blocks are shown.
  if (source->IsRecording()) {
    // The part recorded so far, as the last growth took it; nothing when it may not be read.
    if (liveSound == nullptr) return;
    view.spectrogram = &spectrogram;
    if (settings.GetShowFormantTrack()) {
      view.formants = liveTake.formants;
      view.formantCount = liveTake.blocks;
    }
    view.formantThreshold = settings.GetFormantThreshold();
    view.showFZero = settings.GetShowFZeroTrack();
    return;
  }
  view.spectrogram = &spectrogram;
  // An analysis may be replacing the sound and the formant track (a file being read): the columns made
  // before it stay, and the tracks come back when it is over.
  const bool analysing = source->IsAnalysing();
  view.spectrogramMayRead = !analysing;
  if (settings.GetShowFormantTrack() && !analysing) view.formants = source->GetFormantTrack();
  view.formantThreshold = settings.GetFormantThreshold();
  view.showFZero = settings.GetShowFZeroTrack();
}

FZeroView LowerView::MakeView(const std::shared_ptr<const FZeroResult>& result, int scroll, int64_t from,
                              std::optional<uint32_t> playback) {
  // playback.value_or(0) is passed only alongside has_value(), so 0 means nothing when nothing
  // plays.
  FZeroView view = FZeroView::FromSettings(settings, voicedRange.Of(result), scroll, playback.has_value(), playback.value_or(0));
  view.windowFrames = timeView.GetWindowFrames();
  view.sampleRate = timeView.GetSampleRate();
  view.peaksFrom = from;
  view.cursorFrame = playCursor;
  view.selectionFirst = selection.first;
  view.selectionLast = selection.last;
  SetSpectrogramOf(view);
  return view;
}

void LowerView::Paint(Canvas& canvas, int width, int height, std::optional<uint32_t> playback) {
  const std::shared_ptr<const FZeroResult> result = source->GetShownFZero();
  FZeroView view = MakeView(result, timeView.GetScroll(), peaksFrom, playback);
  // Found again only when the view changed, read on when the track grew.
  dots.Update(result, view, FZeroChart::GetPlotWidth(width), height - FZeroChart::kPlotTop);
  view.dots = &dots;
  FZeroChart::Paint(canvas, width, height, peaks, result.get(), view);
}

void LowerView::PaintPicture(Canvas& canvas, int width, int height, std::optional<uint32_t> playback) {
  // The stretch on screen, in the columns of the picture's own plot width.
  TimeView view = timeView;
  const int screenWidth = std::max(timeView.GetPlotWidth(), 1);
  view.SetPlotWidth(FZeroChart::GetPlotWidth(width));
  // The scroll scales with the width: screen plot 500 columns scrolled to 1000, picture plot 1000
  // columns gives 1000 * 1000 / 500 = 2000. The 64-bit product keeps large scrolls from
  // overflowing.
  view.SetScroll(static_cast<int64_t>(timeView.GetScroll()) * view.GetPlotWidth() / screenWidth);
  std::vector<WaveRender::PeakType> picturePeaks;
  // Rendered without the pyramid, so the screen's pyramid keeps the screen's columns.
  if (!source->IsRecording()) FZeroChart::RenderVisible(render, source->GetSound(), view, picturePeaks);
  const std::shared_ptr<const FZeroResult> result = source->GetShownFZero();
  // The picture's peaks start at its own scroll, so that scroll is also their first column.
  const FZeroView lower = MakeView(result, view.GetScroll(), view.GetScroll(), playback);
  FZeroChart::Paint(canvas, width, height, picturePeaks, result.get(), lower);
}

}  // namespace vowelscope
