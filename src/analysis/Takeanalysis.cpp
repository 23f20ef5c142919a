#include "analysis/Takeanalysis.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Stagedprogress.h"
#include "sound/Recordingformat.h"

namespace vowelscope {

namespace {

// Progress reports while the blocks are analysed: enough for a smooth bar, few enough not to flood it.
constexpr uint32_t kBlockReports = 200;
// The two stages' shares of kTakeAnalysisCost: the blocks, then the F0 pass.
constexpr double kBlocksCost = 0.21;
constexpr double kFZeroCost = kTakeAnalysisCost - kBlocksCost;

}  // namespace

std::optional<TakeAnalysis> AnalyseTake(std::span<const int16_t> samples, const TakeAnalysisSettings& settings,
                                        ProgressCallbackContainer* progress) {
  ProgressCallbackContainer unheard;
  StagedProgress staged(progress != nullptr ? *progress : unheard);
  const auto length = static_cast<uint32_t>(std::min<size_t>(samples.size(), UINT32_MAX));
  TakeAnalysis analysis;
  try {
    // Block by block, as the input delivers a recording.
    constexpr uint32_t block = kRecordingBlockFrames;
    const uint32_t blocks = length / block + (length % block != 0 ? 1 : 0);
    const uint32_t reportEvery = std::max<uint32_t>(1, blocks / kBlockReports);
    ProgressCallbackContainer& blockProgress = staged.Begin(kBlocksCost / kTakeAnalysisCost);
    ProgressCallbackParams report;
    report.maximum = static_cast<int32_t>(blocks);
    analysis.formantTrack.reserve(blocks);
    FormantBlockAnalyzer blockAnalyzer;
    blockAnalyzer.Prepare(settings.formant, kRecordingRate, block);
    for (uint32_t done = 0, index = 0; done < length; ++index) {
      const uint32_t count = std::min(block, length - done);
      analysis.formantTrack.push_back(blockAnalyzer.Analyse(samples.data() + done, count));
      done += count;
      if (index % reportEvery == 0) {
        report.position = static_cast<int32_t>(index);
        blockProgress.Notify(report);
      }
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // The block analyzer's memory is given back before the F0 pass, whose own grows with the sound.
  analysis.fzero = RunFZeroPass(samples.data(), length, RecordingFormat(), settings.fzero,
                                staged.Begin(kFZeroCost / kTakeAnalysisCost));
  if (!analysis.fzero) return std::nullopt;
  staged.Finish();
  return analysis;
}

}  // namespace vowelscope
