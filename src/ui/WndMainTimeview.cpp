// The main window's commands on the F0 chart's view of the take: zooming with the wheel and the keys
// about the mouse or the playback cursor, scrolling with the wheel, the whole take or the selection at
// once; a click placing the play cursor and a drag selecting a stretch, which Space plays.
#include <QLabel>
#include <QStatusBar>

#include <cmath>
#include <cstdlib>

#include "charts/Fzerochart.h"
#include "charts/Timereading.h"
#include "ui/Timebox.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr double kZoomStep = 1.5;            // per key press or wheel notch
constexpr double kWheelScrollFraction = 0.1;  // of the plot width per wheel notch

}  // namespace

int TfrmMain::ZoomAnchor() const {
  const int width = timeView.GetPlotWidth();
  if (hoverX >= 0 && hoverX < width) return hoverX;
  if (playback.IsPlaying()) {
    const int64_t cursor = timeView.ColumnOf(TakePlaybackPosition());
    if (cursor >= 0 && cursor < width) return static_cast<int>(cursor);
  }
  return width / 2;
}

void TfrmMain::ZoomAbout(double factor, int anchor) {
  if (timeView.ZoomBy(factor, anchor)) ShowTimeView();
}

void TfrmMain::pbxFZeroWheel(double steps, bool zoom, int x) {
  if (zoom) {
    // Away from the user zooms in, as in most programs that zoom with Ctrl and the wheel.
    ZoomAbout(std::pow(kZoomStep, -steps), x - FZeroChart::kPlotLeft);
    return;
  }
  // Away from the user goes back in time, as a page scrolls up.
  const double columns = -steps * kWheelScrollFraction * timeView.GetPlotWidth();
  const int before = timeView.GetScroll();
  timeView.ScrollBy(std::lround(columns));
  if (timeView.GetScroll() != before) ShowTimeView();
}

void TfrmMain::actZoomInExecute() { ZoomAbout(1.0 / kZoomStep, ZoomAnchor()); }

void TfrmMain::actZoomOutExecute() { ZoomAbout(kZoomStep, ZoomAnchor()); }

void TfrmMain::actZoomWholeExecute() {
  timeView.ZoomWhole();
  ShowTimeView();
}


namespace {

constexpr int kDragPixels = 3;  // a press that moves less than this is a click

QString Seconds(uint64_t frames, double rate) { return QString::number(static_cast<double>(frames) / rate, 'f', 3); }

}  // namespace

void TfrmMain::pbxFZeroPress(int x) {
  pressX = x;
  dragged = false;
}

void TfrmMain::pbxFZeroDrag(int x) {
  if (pressX < 0 || engine.IsRecording()) return;
  if (!dragged && std::abs(x - pressX) < kDragPixels) return;
  dragged = true;
  selection = timeView.StretchBetween(pressX, x);
  ShowSelection();
  pbxFZero->update();
}

void TfrmMain::pbxFZeroRelease(int x) {
  const bool click = pressX >= 0 && !dragged;
  pressX = -1;
  if (!click || engine.IsRecording() || timeView.GetLength() == 0) return;
  // A click places the cursor and drops the selection.
  playCursor = timeView.FrameAt(x);
  const bool hadSelection = selection.last > selection.first;
  selection = {};
  if (hadSelection) ShowSelection();
  pbxFZero->update();
}

void TfrmMain::ClearPlayCursor() {
  playCursor.reset();
  selection = {};
  pressX = -1;
}

void TfrmMain::ShowSelection() {
  // The formant chart shows the selection's blocks.
  pbxFormant->update();
  if (selection.last <= selection.first) {
    statusBar()->clearMessage();
    return;
  }
  const double rate = timeView.GetSampleRate();
  statusBar()->showMessage(QStringLiteral("選択: %1 – %2 s (長さ %3 s)")
                               .arg(Seconds(selection.first, rate), Seconds(selection.last, rate),
                                    Seconds(selection.last - selection.first, rate)));
}

TimeView::Stretch TfrmMain::StretchToPlay() const {
  const uint64_t length = timeView.GetLength();
  if (selection.last > selection.first) return selection;
  if (playCursor && *playCursor < length) return TimeView::Stretch{*playCursor, length};
  return TimeView::Stretch{0, length};
}

void TfrmMain::actZoomSelectionExecute() {
  if (selection.last <= selection.first) return;
  timeView.ZoomTo(selection.first, selection.last);
  ShowTimeView();
}

void TfrmMain::actPlayWholeExecute() {
  SoundMemoryStream* sound = engine.GetSound();
  if (sound == nullptr) return;
  StartPlaybackOf(*sound, 0);
}

}  // namespace vowelscope

namespace vowelscope {

void TfrmMain::ShowReading(int x) {
  if (x < 0 || x >= timeView.GetPlotWidth() || timeView.GetLength() == 0 || engine.IsRecording()) {
    lblReading->clear();
    return;
  }
  const uint64_t frame = timeView.FrameAt(x);
  const std::shared_ptr<const FZeroResult> result = take.GetShownFZero();
  // The formant track is the worker's while it analyses.
  const std::vector<FormantValue>* track = engine.IsAnalysing() ? nullptr : engine.GetFormantTrack();
  const TimeReading reading = ReadingAt(frame, timeView.GetSampleRate(), result.get(), track);
  lblReading->setText(QString::fromStdString(ReadingText(reading)));
}

}  // namespace vowelscope

namespace vowelscope {

void TfrmMain::ForgetTakeViews() {
  wavePyramid.Clear();
  lowerDots.Forget();
  liveSound.reset();
  liveTake = {};
}

void TfrmMain::ShowLiveTake() {
  const Engine::LiveTake live = engine.GetLiveTake();
  if (live.samples == nullptr || live.frames == 0) return;
  auto grown = std::make_unique<SoundMemoryStream>(const_cast<int16_t*>(live.samples), live.frames,
                                                   Engine::GetSoundFormat());
  if (liveSound == nullptr || live.frames < liveSound->GetLength()) {
    // The recording's first block: the views of the last take go.
    wavePyramid.Clear();
    lowerDots.Forget();
    spectrogram.SetSound(grown.get());
  } else {
    spectrogram.Grow(grown.get());
  }
  liveSound = std::move(grown);
  liveTake = live;
  FZeroChart::RenderVisible(waveRender, liveSound.get(), timeView, wavePeaks, &wavePyramid);
  wavePeaksFrom = timeView.GetScroll();
  if (settings.GetShowSpectrogram()) {
    spectrogram.Prepare(SpectrogramSpan{timeView.GetWindowFrames(), timeView.GetScroll(), timeView.GetPlotWidth()});
  }
}

void TfrmMain::SetLowerDotsOf(FZeroView& view, const std::shared_ptr<const FZeroResult>& result) {
  lowerDots.Update(result, view, FZeroChart::GetPlotWidth(pbxFZero->ChartWidth()),
                   pbxFZero->ChartHeight() - FZeroChart::kPlotTop);
  view.dots = &lowerDots;
}

}  // namespace vowelscope
