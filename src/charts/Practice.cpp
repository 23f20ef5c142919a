/*
 * Keeps the target region's index and feeds the score an ellipse built from that region. SetTarget
 * stores the index, and RefreshTarget rebuilds the ellipse from it. Marks numbers the score's
 * attempts for the chart.
 */
#include "charts/Practice.h"

#include "charts/Guideellipse.h"
#include "config/Regionslist.h"

namespace vowelscope {

void Practice::SetTarget(const Regions* regions, int index, const FormantView& view, int plotWidth, int plotHeight) {
  const FrequencyRegion* region = regions != nullptr ? regions->GetRegion(index) : nullptr;
  // A missing or disabled region stores -1, so RefreshTarget then finds no region and clears the
  // score's target.
  target = region != nullptr && region->Enabled ? index : -1;
  RefreshTarget(regions, view, plotWidth, plotHeight);
}

void Practice::RefreshTarget(const Regions* regions, const FormantView& view, int plotWidth, int plotHeight) {
  const FrequencyRegion* region = regions != nullptr && target >= 0 ? regions->GetRegion(target) : nullptr;
  // Either side under one pixel makes both sides kUnsizedPlot, so an ellipse is still built before
  // the chart is sized.
  if (plotWidth < 1 || plotHeight < 1) plotWidth = plotHeight = kUnsizedPlot;
  GuideEllipse ellipse;
  if (region != nullptr && GuideEllipse::Make(*region, view, plotWidth, plotHeight, ellipse)) {
    score.SetTarget(ellipse);
  } else {
    // A failed Make clears the target rather than leaving an ellipse from an earlier set, view or
    // size.
    score.ClearTarget();
  }
}

std::vector<FormantMark> Practice::Marks() const {
  const std::vector<VowelAttempt>& attempts = score.Attempts();
  std::vector<FormantMark> marks;
  marks.reserve(attempts.size());
  for (size_t i = 0; i < attempts.size(); ++i) {
    marks.push_back(FormantMark{attempts[i].f1, attempts[i].f2, static_cast<int>(i + 1)});
  }
  return marks;
}

}  // namespace vowelscope
