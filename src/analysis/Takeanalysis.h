#pragma once
// The analysis of a whole take, the one road by which a recording, a file, the take analysed again with
// new settings, the batch command and the chart pictures all get their tracks: the sound goes block by
// block through the formant analysis a recording runs on each block as it arrives, then the F0 pass runs
// over the whole. So a take analysed here gives exactly the tracks its recording gave.
// Runs on whichever thread calls it (the Engine's worker, a batch thread); the progress listeners are
// called on that thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Formantblockanalyzer.h"
#include "analysis/Formantvalue.h"
#include "analysis/Fzero.h"
#include "analysis/Fzeropass.h"
#include "base/Callback.h"

namespace vowelscope {

// Everything the analysis of a take reads, taken once when it starts.
struct TakeAnalysisSettings {
  FormantBlockSettings formant;
  FZeroPassSettings fzero;
};

struct TakeAnalysis {
  // One value per block of kRecordingBlockFrames samples from the start; the last block may be shorter.
  std::vector<FormantValue> formantTrack;
  // Never null in a result.
  std::shared_ptr<const FZeroResult> fzero;
};

// The cost of AnalyseTake in seconds for ten minutes of sound on the machine it was measured on, for a
// caller that weighs it against stages of its own (reading a file) on one progress scale.
inline constexpr double kTakeAnalysisCost = 0.38;

// Analyses `samples` in the recording format (16-bit mono at kRecordingRate; at most 2^32 - 1 of them,
// unchanged until the call returns). `progress` hears one rising scale from 0 to StagedProgress::kScale
// over the blocks and the F0 pass. Nullopt when the memory for the tracks cannot be had.
std::optional<TakeAnalysis> AnalyseTake(std::span<const int16_t> samples, const TakeAnalysisSettings& settings,
                                        ProgressCallbackContainer* progress = nullptr);

}  // namespace vowelscope
