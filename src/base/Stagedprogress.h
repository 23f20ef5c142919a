#pragma once
// One progress scale over a job of several stages: each stage reports on a scale of its own to the
// container Begin returns, and the target hears one position that only rises, from 0 to kScale, in
// steps of a thousandth (fewer steps than a bar has pixels are not seen). A bar that restarted for
// each stage would fall back.
// Called on whichever thread runs the job; the target's listeners run there too.

#include <algorithm>
#include <cstdint>

#include "base/Callback.h"

namespace vowelscope {

class StagedProgress {
 public:
  static constexpr int32_t kScale = 1000;

  explicit StagedProgress(ProgressCallbackContainer& target) : target(target) {
    stage.Add(CallbackMethod<StagedProgress, ProgressCallbackParams>(this, &StagedProgress::OnProgress));
  }
  StagedProgress(const StagedProgress&) = delete;
  StagedProgress& operator=(const StagedProgress&) = delete;

  // Starts the next stage, which takes `share` of the scale after the stages before it; the stage
  // reports to the container returned.
  ProgressCallbackContainer& Begin(double share) {
    base += width;
    width = share;
    return stage;
  }
  // The whole job is done, whatever the last stage reported.
  void Finish() { Report(kScale); }

 private:
  void OnProgress(ProgressCallbackParams& params) {
    const double range = static_cast<double>(params.maximum) - params.minimum;
    const double done = range > 0 ? std::clamp((params.position - params.minimum) / range, 0.0, 1.0) : 0.0;
    Report(static_cast<int32_t>((base + width * done) * kScale));
  }
  void Report(int32_t position) {
    position = std::min(position, kScale);
    if (position <= last) return;
    last = position;
    ProgressCallbackParams params;
    params.maximum = kScale;
    params.position = position;
    target.Notify(params);
  }

  ProgressCallbackContainer& target;
  ProgressCallbackContainer stage;
  double base = 0.0;
  double width = 0.0;
  int32_t last = -1;
};

}  // namespace vowelscope
