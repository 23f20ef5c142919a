#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "analysis/Fzeropass.h"
#include "config/Analysissettings.h"
#include "config/Settings.h"

namespace vowelscope {

namespace {

constexpr double kReservedSeconds = 30.0;
// The recovery writer's ring: the seconds of sound it can hold while the disk stalls.
constexpr size_t kRecoveryRingSeconds = 20;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

// MaxRecordMinute minutes in samples, kept inside the 32-bit length of a stream.
uint32_t RecordLimitFromMinutes(int minutes) {
  const double samples = std::trunc(static_cast<double>(Engine::kSampleRate) * (minutes * 60.0));
  if (!(samples > 0.0)) return 0;
  if (samples >= static_cast<double>(kNoLimit)) return kNoLimit;
  return static_cast<uint32_t>(samples);
}

}  // namespace

Engine::RecordStream::RecordStream(Engine* engine) : engine(engine) {
  format = Engine::GetSoundFormat();
  canWrite = true;
}

bool Engine::RecordStream::Read(void*, unsigned, int* framesRead) {
  if (framesRead != nullptr) *framesRead = 0;
  return false;
}

bool Engine::RecordStream::Write(const void* buffer, unsigned frames, int* framesWritten) {
  unsigned accepted = 0;
  engine->ProcessRecordedBlock(static_cast<const int16_t*>(buffer), frames, &accepted);
  if (framesWritten != nullptr) *framesWritten = static_cast<int>(accepted);
  return true;
}

bool Engine::RecordStream::Seek(int, int) { return false; }

Engine::Engine(Settings* settings) : Engine(settings, AudioInputs()) {}

Engine::Engine(Settings* settings, std::shared_ptr<WaveInDevice> device)
    : Engine(settings, device != nullptr ? AudioInputs::Only(std::move(device)) : AudioInputs()) {}

Engine::Engine(Settings* settings, AudioInputs inputList)
    : settings(settings),
      frameLength(kRecordingBlockFrames),
      inputs(std::move(inputList)),
      // The device is chosen at every recording's start, from the settings of that moment.
      audioIn(GetSoundFormat(), AudioInDevice(kWaveMapper), nullptr),
      recordStream(this),
      take(GetSoundFormat()),
      sound(take.GetSound()),
      formantTrack(take.GetFormantTrack()),
      maxRecordSamples(kNoLimit),
      nextSound(GetSoundFormat()) {
  threadController.SetUserData(this);
}

Engine::~Engine() {
  StopRecord(true);
  // The F0 job reads the sound, the settings and the callback containers: none may go before it ends.
  threadController.Wait(ThreadController::INFINITE);
  take.SetFZeroResult(nullptr);
}

SoundFormat Engine::GetSoundFormat() { return RecordingFormat(); }

bool Engine::StartRecord() {
  // The capture thread writes the sound and the F0 job reads it: neither may be under way.
  if (IsRecording() || IsAnalysing()) return false;
  // The last F0 job has told its listeners; its thread may still be on its way out. Reaping it here
  // means the next StopRecord always finds the controller free.
  threadController.Wait(ThreadController::INFINITE);

  // The device first: when there is none, the last recording stays whole with its analyses, instead of
  // an empty sound beside the old F0 and formant tracks that a save would store as one session.
  const unsigned bufferBytes = static_cast<unsigned>(sound.GetFormat().FramesToBytes(frameLength));
  missingInput.clear();
  switch (inputs.Open(audioIn, settings->GetInputDevice(), bufferBytes, kCaptureBuffers)) {
    case AudioInputs::OpenResult::Opened:
      break;
    case AudioInputs::OpenResult::OpenedDefault:
      missingInput = settings->GetInputDevice();
      break;
    case AudioInputs::OpenResult::Failed:
      audioIn.Close();
      return false;
  }

  maxRecordSamples = recordLimitOverride ? *recordLimitOverride
                                         : RecordLimitFromMinutes(settings->GetMaxRecordMinute());

  // Room for the whole recording now, so that the capture thread never reallocates (which would cost it
  // time and move the memory the window reads the recorded part from). Only reserved: the pages are
  // taken as the sound reaches them. Where the whole cannot be had, the sound grows as it comes, and
  // the window does not read it until the recording is over.
  sound.Resize(0);
  formantList.clear();
  formantList.shrink_to_fit();
  recordedFrames.store(0, std::memory_order_release);
  liveReadable = sound.Reserve(maxRecordSamples);
  if (liveReadable) {
    try {
      formantList.reserve(maxRecordSamples / frameLength + 1);
    } catch (const std::bad_alloc&) {
      liveReadable = false;
    }
  }
  if (!liveReadable) {
    const unsigned reserved = sound.GetFormat().SecondsToFrames(kReservedSeconds);
    sound.Reserve(reserved);
    formantList.reserve(reserved / frameLength + 1);
  }
  analysisSettings = GetTakeAnalysisSettings(*settings);
  blockAnalyzer.Prepare(analysisSettings.formant, kSampleRate, frameLength);
  livePitch.Prepare(kSampleRate, frameLength, settings->GetF0Min(), settings->GetF0Max(), settings->GetF0Threshold());

  // Without a recovery file the take is still recorded, as it always was.
  if (!recoveryPath.empty()) recovery.Open(recoveryPath, GetSoundFormat(), kRecoveryRingSeconds * kSampleRate);
  // The capture thread owns the sound from its first block on.
  take.SetBusy(true);
  if (audioIn.Start(&recordStream)) {
    take.BeginRecording();
    return true;
  }
  // Nothing runs: leave no device open and no work arrays behind.
  take.SetBusy(false);
  recovery.Close();
  audioIn.Close();
  blockAnalyzer.Release();
  return false;
}

void Engine::StopRecord(bool skipAnalysis) {
  if (!IsRecording()) return;
  audioIn.Stop();  // joins the capture thread: no block arrives after this
  audioIn.Close();
  recovery.Close();
  blockAnalyzer.Release();
  if (skipAnalysis) {
    take.SetBusy(false);
    take.EndRecording();
    return;
  }

  formantTrack = formantList;
  // Its listeners see the whole sound and formant track, before the F0 job takes the sound.
  take.EndRecording();
  // The take stays busy: the F0 job reads the sound from here on.
  SetAnalysing(true);
  if (!threadController.Run(&Engine::FZeroJob)) {
    // No worker: the old result belongs to another recording, and whoever waits for the analysis is
    // told now that none will come.
    SetAnalysing(false);
    take.SetFZeroResult(nullptr);
    bool analysed = false;
    fzeroAnalyzeCallbacks.Notify(analysed);
  }
}

bool Engine::IsRecording() const { return audioIn.IsRecording(); }

bool Engine::HasCaptureEnded() const { return audioIn.HasEnded(); }

bool Engine::IsAnalysing() const { return analysing.load(); }

Engine::LiveTake Engine::GetLiveTake() const {
  if (!IsRecording() || !liveReadable) return {};
  const uint32_t frames = recordedFrames.load(std::memory_order_acquire);
  // The sound's and the list's memory stay where they are for the whole recording: only their
  // elements are written, past the published ones.
  return LiveTake{reinterpret_cast<const int16_t*>(sound.GetData()), frames, &formantList, frames / frameLength};
}

void Engine::SetAnalysing(bool value) {
  analysing.store(value);
  take.SetBusy(value);
}

SoundMemoryStream* Engine::GetSound() {
  sound.Seek(0, kSeekBegin);  // fails harmlessly on an empty stream, whose position is 0 anyway
  return &sound;
}

unsigned Engine::GetFZeroHop(double frameShiftSeconds) {
  return FZeroPassHop(GetSoundFormat(), frameShiftSeconds);
}

std::shared_ptr<const FZeroResult> Engine::GetFZeroResult() const { return take.GetFZeroResult(); }

void Engine::AddAudioCallback(const AudioCallback& callback) { audioIn.AddCallback(callback); }

void Engine::AddFormantTrackCallback(const FormantTrackCallback& callback) { formantTrackCallbacks.Add(callback); }

void Engine::AddBlockCallback(const BlockCallback& callback) { blockCallbacks.Add(callback); }

void Engine::AddFZeroAnalyzeCallback(const FZeroAnalyzeCallback& callback) { fzeroAnalyzeCallbacks.Add(callback); }

void Engine::AddProgressCallback(const ProgressCallback& callback) { progressCallbacks.Add(callback); }

void Engine::ProcessRecordedBlock(const int16_t* samples, unsigned count, unsigned* accepted) {
  const uint32_t length = sound.GetLength();
  if (length >= maxRecordSamples) {
    count = 0;
  } else if (count > maxRecordSamples - length) {
    count = maxRecordSamples - length;
  }
  // The input delivers one block per call; a longer one is taken block by block, so the track keeps one
  // value per frameLength samples and the work arrays are never overrun.
  for (unsigned done = 0; done < count;) {
    const unsigned part = std::min<unsigned>(frameLength, count - done);
    ProcessBlock(samples + done, part);
    done += part;
  }
  recovery.Push(samples, count);
  if (accepted != nullptr) *accepted = count;
}

bool Engine::HasRecoverableTake() const { return !recoveryPath.empty() && RecoveryWriter::HasSamples(recoveryPath); }

bool Engine::RecoverTake() {
  if (IsRecording() || IsAnalysing() || recoveryPath.empty()) return false;
  SoundMemoryStream recovered(GetSoundFormat());
  if (!RecoveryWriter::Read(recoveryPath, recovered)) return false;
  sound.Swap(recovered);
  sound.Seek(0, kSeekBegin);
  formantList.clear();
  formantTrack.clear();
  take.SetFZeroResult(nullptr);
  StartReanalysis();
  return true;
}

void Engine::DiscardRecovery() {
  if (recoveryPath.empty() || IsRecording()) return;
  std::error_code error;
  std::filesystem::remove(recoveryPath, error);
}

void Engine::ProcessBlock(const int16_t* samples, unsigned count) {
  BlockResult block;
  block.formant = blockAnalyzer.Analyse(samples, count);
  formantList.push_back(block.formant);
  sound.Write(samples, count, nullptr);  // a failed write loses these samples but not the analysis
  // The block's samples and formants are in place before the window may read them.
  if (liveReadable) recordedFrames.store(sound.GetLength(), std::memory_order_release);
  formantTrackCallbacks.Notify(block.formant);
  block.pitch = livePitch.Next(samples, count);
  for (unsigned i = 0; i < count; ++i) block.peak = std::max(block.peak, std::abs(static_cast<int>(samples[i])));
  blockCallbacks.Notify(block);
}

void Engine::FZeroJob(ThreadController* controller) {
  static_cast<Engine*>(controller->GetUserData())->RunFZeroJob();
}

void Engine::RunFZeroJob() {
  // The formant track came from the capture, block by block, as AnalyseTake makes it.
  std::shared_ptr<const FZeroResult> result =
      RunFZeroPass(sound.GetData(), sound.GetLength(), sound.GetFormat(), analysisSettings.fzero, progressCallbacks);
  // Null only when the result could not be allocated: the old result does not describe this recording,
  // and the listeners still hear that the analysis is over.
  bool analysed = result != nullptr;
  take.SetFZeroResult(std::move(result));
  // From here on the job no longer touches the sound, so a new recording may start as soon as the
  // listeners have heard of the end.
  SetAnalysing(false);
  fzeroAnalyzeCallbacks.Notify(analysed);
}

}  // namespace vowelscope
