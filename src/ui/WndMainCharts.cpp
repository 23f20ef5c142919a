// The main window's chart handlers: they hand the chart state to the painters of charts/ and keep the
// lower chart and the trail in step with the take, the recording and the playback.
#include <QPainter>

#include "charts/Fzerochart.h"
#include "charts/Guiderange.h"
#include "ui/Chartboxes.h"
#include "ui/QtCanvas.h"
#include "ui/WndMain.h"

namespace vowelscope {

const Regions* TfrmMain::SelectedRegions() const {
  if (selectedRegions < 0 || selectedRegions >= regionsList.GetCount()) return nullptr;
  const Regions* set = regionsList.GetItem(selectedRegions);
  const double factor = SelectedGuideScale();
  if (factor <= 0.0 || factor == 1.0) return set;
  if (fittedRegions == nullptr || fittedFrom != set || fittedFactor != factor) {
    fittedRegions = set->Scaled(factor);
    fittedFrom = set;
    fittedFactor = factor;
  }
  return fittedRegions != nullptr ? fittedRegions.get() : set;
}

void TfrmMain::InvalidateFormantBackground() {
  // The formant threshold may have changed, and with it the blocks the whole take shows.
  wholeTakeStale = true;
  formantChart.InvalidateBackground();
}

void TfrmMain::actShowWholeTakeExecute() {
  settings.SetShowWholeTake(actShowWholeTake->isChecked());
  SaveSettings();
  wholeTakeStale = true;
  pbxFormant->update();
}

void TfrmMain::UpdateWholeTake() {
  // The track belongs to the capture thread or the worker while recording or analysing: no dots
  // then, and the take's own once it is whole again.
  if (engine.IsRecording() || engine.IsAnalysing()) {
    formantChart.SetWholeTake({}, 0.0);
    wholeTakeLoaded = false;
    return;
  }
  // A selection shows its blocks even while the whole take is not shown.
  const TimeView::Stretch& selection = lowerView.GetSelection();
  const bool selected = selection.last > selection.first;
  const bool wanted = settings.GetShowWholeTake() || selected;
  if (wholeTakeStale || wanted != wholeTakeLoaded) {
    wholeTakeStale = false;
    wholeTakeLoaded = wanted;
    if (wanted) {
      formantChart.SetWholeTake(*engine.GetFormantTrack(), settings.GetFormantThreshold());
    } else {
      formantChart.SetWholeTake({}, 0.0);
    }
  }
  formantChart.SetWholeTakeSelection(selection.first, selection.last, settings.GetShowWholeTake());
}

void TfrmMain::actFitRangesExecute() {
  const Regions* regions = SelectedRegions();
  if (regions == nullptr || engine.IsRecording()) return;
  const std::optional<DisplayRanges> ranges = FitDisplayRanges(*regions);
  if (!ranges) return;
  settings.SetF1DisplayMin(ranges->f1Min);
  settings.SetF1DisplayMax(ranges->f1Max);
  settings.SetF2DisplayMin(ranges->f2Min);
  settings.SetF2DisplayMax(ranges->f2Max);
  SaveSettings();
  InvalidateFormantBackground();
  pbxFormant->update();
}

void TfrmMain::pbxFormantPaint(QPainter& painter) {
  // A copy, so the capture thread is held up only for the copy and never for the paint.
  const std::vector<FormantValue> trail = formantTrail.Snapshot();
  UpdateWholeTake();
  QtCanvas canvas(painter);
  formantChart.Paint(canvas, pbxFormant->ChartWidth(), pbxFormant->ChartHeight(), trail, settings, SelectedRegions());
}

void TfrmMain::RebuildWaveform() {
  // While recording the capture thread is still appending to the sound, and the chart shows no waveform
  // then anyway. The F0 worker only reads the sound, through a view of its own, so after a recording
  // the waveform is rebuilt while the analysis runs. Every new take comes through here, so the formant
  // chart takes up its whole take at its next paint (once the analysis is over), and the F0 chart
  // shows it from its start at the default zoom.
  wholeTakeStale = true;
  lowerChart.ShowNewTake();
}

void TfrmMain::FollowLiveEnd() {
  const FZeroResult& live = take.GetLivePitch();
  lowerChart.FollowLiveEnd(live.values.size() * uint64_t{Engine::GetFZeroHop(live.frameShift)});
}

void TfrmMain::SetTrailForPlayback(uint32_t position) {
  formantTrail.SetForPlayback(*engine.GetFormantTrack(), position);
  pbxFormant->update();
}

}  // namespace vowelscope
