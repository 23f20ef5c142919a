// The Engine's analyses of sound that was not just recorded: a file brought into the recording format,
// or the take in memory again with new settings. Both run on the worker thread through AnalyseTake, so
// what they give is what a recording of the same sound would have given. The samples are held once: a
// file's sound is converted straight into the stream that becomes the session's, and a take is analysed
// where it lies. Where the machine has a second core, the F0 pass takes it beside the blocks: the user
// waits behind the progress dialog, the capture thread is idle (no analysis while recording), and the
// tracks are the same bit for bit.

#include <optional>
#include <thread>
#include <utility>

#include "base/Stagedprogress.h"
#include "config/Analysissettings.h"
#include "engine/Engine.h"
#include "sound/Soundimport.h"

namespace vowelscope {

namespace {

const char* const kAnalysisFailed = "分析を開始できませんでした。";

// Two where the machine has a second core; one where it has one or cannot say (0).
TakeAnalysisCores AvailableCores() {
  return std::thread::hardware_concurrency() >= 2 ? TakeAnalysisCores::Two : TakeAnalysisCores::One;
}

}  // namespace

bool Engine::StartSoundAnalysis(const std::string& path) {
  if (IsRecording() || IsAnalysing()) return false;
  // The last job has told its listeners but its thread may still be on its way out.
  threadController.Wait(ThreadController::INFINITE);
  // The settings are read here, on the thread that changes them, as at the start of a recording.
  analysisSettings = GetTakeAnalysisSettings(*settings);
  analysisPath = path;
  importDescription.clear();
  importWarning.clear();
  analysisError.clear();
  SetAnalysing(true);
  if (threadController.Run(&Engine::SoundAnalysisJob)) return true;
  // No worker: the session stays as it was.
  SetAnalysing(false);
  analysisError = kAnalysisFailed;
  return false;
}

bool Engine::StartReanalysis() { return StartSoundAnalysis(std::string()); }

bool Engine::StartFileAnalysis(const std::string& path) { return !path.empty() && StartSoundAnalysis(path); }

void Engine::SoundAnalysisJob(ThreadController* controller) {
  static_cast<Engine*>(controller->GetUserData())->RunSoundAnalysisJob();
}

void Engine::RunSoundAnalysisJob() {
  const bool fromFile = !analysisPath.empty();
  const double total = (fromFile ? kSoundImportCost : 0.0) + kTakeAnalysisCost;
  StagedProgress progress(progressCallbacks);
  bool readable = true;
  if (fromFile) {
    SoundImport import;
    const SoundImportStatus status =
        ImportSoundFile(analysisPath, kSampleRate, import, nextSound, &progress.Begin(kSoundImportCost / total));
    if (status == SoundImportStatus::Ok) {
      importDescription = DescribeSoundImport(import);
      importWarning = SoundImportWarning(import, analysisPath);
    } else {
      analysisError = SoundImportMessage(status, analysisPath);
      readable = false;
    }
  }
  const SoundMemoryStream& source = fromFile ? nextSound : sound;
  std::optional<TakeAnalysis> analysis;
  if (readable) {
    const auto* samples = reinterpret_cast<const int16_t*>(source.GetData());
    analysis = AnalyseTake({samples, source.GetLength()}, analysisSettings,
                           &progress.Begin(kTakeAnalysisCost / total), AvailableCores());
  }

  // Only a whole analysis replaces the session; a failed one leaves the sound and tracks that were there.
  const bool analysed = analysis.has_value();
  if (analysed) {
    if (fromFile) {
      maxRecordSamples = nextSound.GetLength();
      sound.Swap(nextSound);
    }
    formantTrack = std::move(analysis->formantTrack);
    take.SetFZeroResult(std::move(analysis->fzero));
    progress.Finish();
  } else if (analysisError.empty()) {
    analysisError = kAnalysisFailed;
  }
  nextSound.Resize(0);
  sound.Seek(0, kSeekBegin);
  // Everything the caller reads after the job is written before this.
  SetAnalysing(false);
  bool told = analysed;
  fzeroAnalyzeCallbacks.Notify(told);
}

}  // namespace vowelscope
