#include "analysis/Takeanalysis.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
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

// The formant value of every block of the first `length` samples, block by block as the input delivers a
// recording. Throws std::bad_alloc when the track or the analyzer's memory cannot be had.
std::vector<FormantValue> FormantTrack(const int16_t* samples, uint32_t length, const FormantBlockSettings& settings,
                                       ProgressCallbackContainer& progress) {
  constexpr uint32_t block = kRecordingBlockFrames;
  const uint32_t blocks = length / block + (length % block != 0 ? 1 : 0);
  const uint32_t reportEvery = std::max<uint32_t>(1, blocks / kBlockReports);
  ProgressCallbackParams report;
  report.maximum = static_cast<int32_t>(blocks);
  std::vector<FormantValue> track;
  track.reserve(blocks);
  FormantBlockAnalyzer blockAnalyzer;
  blockAnalyzer.Prepare(settings, kRecordingRate, block);
  for (uint32_t done = 0, index = 0; done < length; ++index) {
    const uint32_t count = std::min(block, length - done);
    track.push_back(blockAnalyzer.Analyse(samples + done, count));
    done += count;
    if (index % reportEvery == 0) {
      report.position = static_cast<int32_t>(index);
      progress.Notify(report);
    }
  }
  return track;
}

// The F0 pass on a thread of its own, beside the blocks. It hears no progress: the listeners belong to
// the calling thread. An exception it throws is handed to the caller by Join.
class FZeroBeside {
 public:
  FZeroBeside(const int16_t* samples, uint32_t length, const FZeroPassSettings& settings) {
    try {
      thread = std::thread([this, samples, length, settings] {
        try {
          ProgressCallbackContainer unheard;
          result = RunFZeroPass(samples, length, RecordingFormat(), settings, unheard);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the pass runs after the blocks, as on one core.
    }
  }
  FZeroBeside(const FZeroBeside&) = delete;
  FZeroBeside& operator=(const FZeroBeside&) = delete;
  // Waits for the pass even when the blocks failed: it reads the caller's samples.
  ~FZeroBeside() {
    if (thread.joinable()) thread.join();
  }

  bool Running() const { return thread.joinable(); }
  std::shared_ptr<const FZeroResult> Join() {
    thread.join();
    if (failure) std::rethrow_exception(failure);
    return std::move(result);
  }

 private:
  std::shared_ptr<const FZeroResult> result;
  std::exception_ptr failure;
  std::thread thread;  // last: started once the members it writes exist
};

}  // namespace

std::optional<TakeAnalysis> AnalyseTake(std::span<const int16_t> samples, const TakeAnalysisSettings& settings,
                                        ProgressCallbackContainer* progress, TakeAnalysisCores cores) {
  ProgressCallbackContainer unheard;
  StagedProgress staged(progress != nullptr ? *progress : unheard);
  const auto length = static_cast<uint32_t>(std::min<size_t>(samples.size(), UINT32_MAX));
  std::optional<FZeroBeside> beside;
  if (cores == TakeAnalysisCores::Two) beside.emplace(samples.data(), length, settings.fzero);
  TakeAnalysis analysis;
  try {
    analysis.formantTrack =
        FormantTrack(samples.data(), length, settings.formant, staged.Begin(kBlocksCost / kTakeAnalysisCost));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // On one core the block analyzer's memory is given back before the F0 pass, whose own grows with the sound.
  ProgressCallbackContainer& fzeroProgress = staged.Begin(kFZeroCost / kTakeAnalysisCost);
  analysis.fzero = beside && beside->Running()
                       ? beside->Join()
                       : RunFZeroPass(samples.data(), length, RecordingFormat(), settings.fzero, fzeroProgress);
  if (!analysis.fzero) return std::nullopt;
  staged.Finish();
  return analysis;
}

}  // namespace vowelscope
