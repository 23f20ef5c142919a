// The main window's practice commands: the live pitch of a recording, shown in the readout beside the
// level meter and as F0 dots while the take is still being recorded; the target vowel, picked from its
// list or by a click in its ellipse, with the recording's score against it and its attempts.
#include <QMouseEvent>

#include "charts/Guideellipse.h"
#include "ui/Chartboxes.h"
#include "ui/Pitchreadout.h"
#include "ui/Targetpanel.h"
#include "ui/WndMain.h"
#include "ui/Wndmessages.h"

namespace vowelscope {

namespace {

// Hands the chart's left clicks to the window; the paint box itself only paints.
class ChartClick : public QObject {
 public:
  ChartClick(QObject* parent, std::function<void(const QPoint&)> onClick)
      : QObject(parent), onClick(std::move(onClick)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) onClick(static_cast<TPaintBox*>(watched)->ToChart(mouse->position()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(const QPoint&)> onClick;
};

}  // namespace

void TfrmMain::OnBlockMessage(const BlockResult& block) {
  // A record still queued from a recording that has ended belongs to no take on screen.
  if (!take.IsRecording()) return;
  formantTrail.Add(block.formant);
  pnlLevel->SetLevel(TLevelPanel::LevelOf(block.formant.power));
  pnlLevel->NotePeak(block.peak);
  practice.Add(block);
  ShowScore();
  pbxFormant->update();
  take.AddLiveBlock(block);
}

void TfrmMain::InstallChartClick() {
  // The click's position is handed on in chart pixels.
  pbxFormant->installEventFilter(
      new ChartClick(pbxFormant, [this](const QPoint& at) { RunCommand([&] { pbxFormantClick(at); }); }));
}

void TfrmMain::pbxFormantClick(const QPoint& position) {
  const Regions* regions = SelectedRegions();
  if (regions == nullptr) return;
  const int width = pbxFormant->ChartWidth() - FormantChart::kPlotLeft;
  const int height = pbxFormant->ChartHeight() - FormantChart::kPlotTop;
  const Point pixel{position.x() - FormantChart::kPlotLeft, position.y() - FormantChart::kPlotTop};
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= width || pixel.y >= height) return;
  // A click beside every ellipse keeps the target: a slip of the mouse should not lose it, and the
  // list offers "none".
  const int region = GuideEllipse::RegionAt(*regions, FormantView::FromSettings(settings), width, height, pixel);
  if (region >= 0) PickTarget(region);
}

void TfrmMain::PickTarget(int regionIndex) {
  SetTargetRegion(regionIndex);
  const Regions* regions = SelectedRegions();
  const int target = practice.GetTarget();
  settings.SetCurrentTarget(regions != nullptr && target >= 0 ? regions->GetRegion(target)->Caption : std::string());
  // The target is remembered with its set, also the set a first start shows without having stored it.
  if (regions != nullptr) settings.SetCurrentRegions(regionsList.GetSelectorCaption(selectedRegions));
  SaveSettings();
}

void TfrmMain::RestoreTarget() {
  const Regions* regions = SelectedRegions();
  const std::string& caption = settings.GetCurrentTarget();
  if (regions == nullptr || caption.empty()) return;
  for (int i = 0; i < regions->GetRegionCount(); ++i) {
    const FrequencyRegion* region = regions->GetRegion(i);
    if (region != nullptr && region->Enabled && region->Caption == caption) {
      SetTargetRegion(i);
      return;
    }
  }
}

void TfrmMain::SetTargetRegion(int regionIndex) {
  practice.SetTarget(SelectedRegions(), regionIndex, FormantView::FromSettings(settings),
                     pbxFormant->ChartWidth() - FormantChart::kPlotLeft, pbxFormant->ChartHeight() - FormantChart::kPlotTop);
  formantChart.SetTarget(practice.GetTarget());
  pnlTarget->SetTarget(practice.GetTarget());
  ShowScore();
  pbxFormant->update();
}

void TfrmMain::ResetTarget() {
  pnlTarget->SetRegions(SelectedRegions());
  SetTargetRegion(-1);
}

void TfrmMain::RefreshScoreTarget() {
  // The score counts a block as inside when the chart, at its present size, draws it inside.
  practice.RefreshTarget(SelectedRegions(), FormantView::FromSettings(settings),
                         pbxFormant->ChartWidth() - FormantChart::kPlotLeft, pbxFormant->ChartHeight() - FormantChart::kPlotTop);
}

void TfrmMain::ShowScore() {
  pnlTarget->ShowScore(practice.GetScore());
  formantChart.SetMarks(practice.Marks());
}

void TfrmMain::ClearAttempts() {
  practice.ClearAttempts();
  ShowScore();
  pbxFormant->update();
}

}  // namespace vowelscope
