#pragma once
// The analysis of a whole take, the one road by which a recording, a file, the take analysed again with
// new settings, the batch command and the chart pictures all get their tracks: the sound goes block by
// block through the formant analysis a recording runs on each block as it arrives, then the F0 pass runs
// over the whole. So a take analysed here gives exactly the tracks its recording gave.
// Runs on whichever thread calls it (the Engine's worker, a batch thread); the progress listeners are
// called on that thread, also when the F0 pass runs on a thread of its own.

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

// How many processor cores AnalyseTake may keep busy. The F0 pass reads only the sound, as the blocks do,
// so with a core to spare it runs beside them on a thread of its own; the tracks are the same either way.
enum class TakeAnalysisCores { One, Two };

// Analyses `samples` in the recording format (16-bit mono at kRecordingRate; at most 2^32 - 1 of them,
// unchanged until the call returns). `progress` hears one rising scale from 0 to StagedProgress::kScale
// over the blocks and the F0 pass (with two cores the F0 pass is silent and its share comes at the end).
// Nullopt when the memory for the tracks cannot be had.
std::optional<TakeAnalysis> AnalyseTake(std::span<const int16_t> samples, const TakeAnalysisSettings& settings,
                                        ProgressCallbackContainer* progress = nullptr,
                                        TakeAnalysisCores cores = TakeAnalysisCores::One);

}  // namespace vowelscope
