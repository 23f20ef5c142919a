#include "config/Analysissettings.h"

#include <algorithm>

#include "config/Settings.h"

namespace vowelscope {

TakeAnalysisSettings GetTakeAnalysisSettings(const Settings& settings) {
  TakeAnalysisSettings analysis;
  analysis.formant.order = settings.GetFormantOrder();
  analysis.formant.autoOrder = settings.GetFormantAutoOrder();
  analysis.formant.maxBandwidth = static_cast<double>(settings.GetFormantBandWidth());
  analysis.formant.preEmphasis = settings.GetFormantPreEmphasis();
  analysis.formant.powerThreshold = settings.GetFormantThreshold();
  // A frame shift of 0 or a minimum above the maximum, set from outside the dialog, would give an empty
  // track that looks like an analysis of silence.
  analysis.fzero.frameShift = std::max(settings.GetF0FrameShift(), 1);
  analysis.fzero.minFrequency = std::min(settings.GetF0Min(), settings.GetF0Max());
  analysis.fzero.maxFrequency = std::max(settings.GetF0Min(), settings.GetF0Max());
  analysis.fzero.powerThreshold = settings.GetF0Threshold();
  return analysis;
}

}  // namespace vowelscope
