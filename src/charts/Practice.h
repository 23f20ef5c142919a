#pragma once
// The practice against a target vowel, fed by the recording's block records as they arrive: the target
// region of the selected guide set, judged as the formant chart draws it, the score of the last second
// and the attempts with their marks for the chart. A block counts as voiced when its live pitch does
// (the block record carries both), so there is no second look at the block to wait for. One thread
// (the window's) feeds it and reads it; it keeps no lock.

#include <vector>

#include "charts/Formantchart.h"
#include "charts/Vowelscore.h"
#include "engine/Blockresult.h"

namespace vowelscope {

class Regions;

class Practice {
 public:
  // Plot sides the target is judged on while the chart has no size yet: the same ellipse in Hz, only
  // its pixel rounding differs.
  static constexpr int kUnsizedPlot = 1000;

  // Region `index` of `regions` becomes the target, judged in `view` on a plot of plotWidth x
  // plotHeight pixels; -1, a missing or disabled region, or no set leaves none. The last second is
  // judged again against it.
  void SetTarget(const Regions* regions, int index, const FormantView& view, int plotWidth, int plotHeight);
  // The same target judged again after the set, the view or the plot's size changed.
  void RefreshTarget(const Regions* regions, const FormantView& view, int plotWidth, int plotHeight);
  // The target region's index in its set; -1 for none.
  int GetTarget() const { return target; }

  // A new recording: the last second and a stretch in progress are forgotten, the attempts stay.
  void Start() { score.Restart(); }
  // One recorded block.
  void Add(const BlockResult& block) { score.Add(block.formant, block.Voiced()); }
  // The recording ended: the stretch in progress is an attempt too.
  void Finish() { score.Finish(); }
  void ClearAttempts() { score.ClearAttempts(); }

  const VowelScore& GetScore() const { return score; }
  // The attempts' marks for the chart, numbered from 1 as in their list.
  std::vector<FormantMark> Marks() const;

 private:
  VowelScore score;
  int target = -1;
};

}  // namespace vowelscope
