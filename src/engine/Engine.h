#pragma once
// The one object that records and analyses the take: the microphone input, the capture, and the worker
// thread that analyses. The take itself (the sound, its tracks, its name and state) is the Take the
// Engine holds; saving and loading it are the session files' (engine/Sessionfiles.h).
//
// Threads: construction, destruction, the commands, the accessors and the callback registrations belong
// to the user-interface thread. RecordStream::Write, ProcessRecordedBlock and the FormantValue, block
// and audio listeners run on the capture thread; the F0 job and the analysis of a file or of the
// take again (reading, blocks, F0 pass) with their progress and completion listeners on the worker
// thread; that analysis's F0 pass may run on a thread of its own beside the blocks, which the worker
// joins before it installs anything. No lock is taken: StopRecord returns only after the capture
// thread has ended, a job runs only while the caller keeps every other command away, and the F0 result
// is swapped atomically so that a chart reading it during the job never sees a released one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Formantblockanalyzer.h"
#include "analysis/Formantvalue.h"
#include "analysis/Fzero.h"
#include "analysis/Fzeropass.h"
#include "analysis/Livepitch.h"
#include "analysis/Takeanalysis.h"
#include "audio/Audioin.h"
#include "audio/Audioinputs.h"
#include "audio/Audiocallback.h"
#include "engine/Blockresult.h"
#include "engine/Recoverywriter.h"
#include "engine/Take.h"
#include "engine/Threadcontroller.h"
#include "platform/Temporaryfile.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"
#include "sound/Soundstream.h"

namespace vowelscope {

class Settings;

class Engine {
 public:
  // The write-only stream the input records into; every block it receives goes to ProcessRecordedBlock.
  // Write runs on the capture thread.
  class RecordStream : public SoundStream {
   public:
    explicit RecordStream(Engine* engine);
    ~RecordStream() override = default;

    bool Read(void* buffer, unsigned frames, int* framesRead) override;
    // Always succeeds; framesWritten receives the frames the Engine took (0 once the recording is full).
    bool Write(const void* buffer, unsigned frames, int* framesWritten) override;
    bool Seek(int offset, int origin) override;
    unsigned Tell() override { return 0; }

   private:
    Engine* engine;
  };

  // Records from the machine's input that the settings name (Record/InputDevice), else its default one.
  // Nothing is read from settings here.
  explicit Engine(Settings* settings);
  // Records from the given wave-input device instead, whatever the settings name (a virtual one in tests
  // and in the batch tool).
  Engine(Settings* settings, std::shared_ptr<WaveInDevice> device);
  // Records from the one of these inputs that the settings name, else from their default one.
  Engine(Settings* settings, AudioInputs inputs);
  // Drops a running recording without analysis and waits for a running F0 job before releasing anything.
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts a recording with the formant settings, the input and MaxRecordMinute of this moment. False
  // when the capture could not start, and also while a recording or an F0 job is still running.
  bool StartRecord();
  // The input the settings named when the last recording started, if no input of that name was there
  // and the default input was used instead; empty when the named one (or the default) was used.
  const std::string& GetMissingInput() const { return missingInput; }
  // The inputs a recording may use now, the default one marked (asks the sound system each time).
  std::vector<WaveDeviceInfo> GetInputDevices() const { return inputs.List(); }
  // Ends a recording; without skipAnalysis it also rebuilds the formant track and starts the F0 job.
  // Does nothing when not recording, so a second call is harmless. When the F0 job cannot be started,
  // the F0 result is cleared and the completion listeners hear false at once (on this thread).
  void StopRecord(bool skipAnalysis);
  // True from a successful StartRecord until StopRecord, also after the capture has ended by itself.
  bool IsRecording() const;
  // While recording: the capture has ended by itself (the length limit, a device that failed or stopped
  // delivering), and StopRecord is what is left to do. False while it still runs.
  bool HasCaptureEnded() const;
  // The part of the recording under way that this thread may read while the capture thread goes on
  // writing after it: the samples and the formant values of the blocks recorded so far. Empty when not
  // recording, or when the room for the whole recording could not be reserved at its start.
  struct LiveTake {
    const int16_t* samples = nullptr;
    uint32_t frames = 0;
    const std::vector<FormantValue>* formants = nullptr;  // read only its first `blocks` values
    size_t blocks = 0;
  };
  LiveTake GetLiveTake() const;
  // From the start of an F0 job until it has installed its result (its listeners are told after that).
  bool IsAnalysing() const;

  // The take the Engine records into and analyses; it is busy from the start of a recording or an
  // analysis until its end.
  Take& GetTake() { return take; }
  const Take& GetTake() const { return take; }

  // Analyses the sound in memory again as if it had just been recorded: its samples go block by block
  // through the recording's block handler, so the formant track is the one the microphone gave, and
  // the F0 pass runs, on the worker thread with the settings of this moment (where the machine has a
  // second core, the F0 pass on a thread of its own beside the blocks). The progress listeners hear one
  // rising scale over the whole job, the completion listeners the end as after a recording. The tracks
  // are replaced only when the whole job has succeeded: false, with nothing changed, while recording or
  // analysing or without a worker.
  bool StartReanalysis();
  // The same for any common audio file, read and converted to the recording format on the worker
  // first, with the reading on the same progress scale; the sound is replaced with the tracks, and
  // only when the whole job has succeeded. A file that cannot be read ends the job with false for the
  // completion listeners and its message in GetAnalysisError, and the session in memory untouched.
  bool StartFileAnalysis(const std::string& path);
  // After a file analysis that succeeded, the line that says what was converted. Only while not analysing.
  const std::string& GetImportDescription() const { return importDescription; }
  // After a file analysis that succeeded on a file cut short (it ends before its stated length, or its
  // stream breaks off), the warning that names it; empty for a whole file. Only while not analysing.
  const std::string& GetImportWarning() const { return importWarning; }
  // After an analysis that failed, what the user is told (naming the file that could not be read);
  // empty after one that succeeded. Only while not analysing.
  const std::string& GetAnalysisError() const { return analysisError; }

  // The fixed recording format: 16-bit signed PCM, mono, 11025 Hz.
  static SoundFormat GetSoundFormat();
  // Rewound to sample 0. Only while neither recording nor analysing.
  SoundMemoryStream* GetSound();
  // For looking only (its length, its format): the position is whatever it is.
  const SoundMemoryStream* GetSound() const { return &sound; }
  // One entry per kRecordingBlockFrames-sample block. Only while neither recording nor analysing.
  const std::vector<FormantValue>* GetFormantTrack() const { return &formantTrack; }
  // The F0 track of the last analysis or loaded file; null until there is one. Safe at any time.
  std::shared_ptr<const FZeroResult> GetFZeroResult() const;

  // Register before the first recording; an equal callback is not added twice.
  void AddAudioCallback(const AudioCallback& callback);
  void AddFormantTrackCallback(const FormantTrackCallback& callback);
  // Each recorded block as one record: formants, live pitch and peak (capture thread).
  void AddBlockCallback(const BlockCallback& callback);
  // The payload is true when a new F0 result was installed, false when the analysis could not run.
  void AddFZeroAnalyzeCallback(const FZeroAnalyzeCallback& callback);
  void AddProgressCallback(const ProgressCallback& callback);

  // Streams the following recordings to this WAVE file as they come (see RecoveryWriter), so that a
  // crash or a kill loses at most the last moments; empty (the default) streams nothing. The file stays
  // after the recording: DiscardRecovery removes it once the take is saved or given up.
  void SetRecoveryFile(const std::string& path) { recoveryPath = path; }
  // Whether the recovery file holds a take (left by a recording that was never saved or given up).
  bool HasRecoverableTake() const;
  // Makes the recovery file's take the sound, with its analyses gone, and starts their analysis again
  // as StartReanalysis does. False, with nothing changed, when there is none or while recording or
  // analysing.
  bool RecoverTake();
  // Removes the recovery file.
  void DiscardRecovery();

  // Limits the following recordings to this many samples instead of MaxRecordMinute minutes (the batch
  // tool records exactly the samples of its file); nullopt goes back to the setting.
  void SetRecordLimitOverride(std::optional<uint32_t> samples) { recordLimitOverride = samples; }
  // The limit of the current or last recording; all bits set before the first one.
  uint32_t GetMaxRecordSamples() const { return maxRecordSamples; }

  // The block handler of the recording: analyses and stores up to the recording limit, and sets accepted
  // to the samples taken (0 when the recording is full, which ends the capture). Capture thread.
  void ProcessRecordedBlock(const int16_t* samples, unsigned count, unsigned* accepted);

  // Samples between F0 frames of a result with this frame shift, as the F0 pass steps: frame k of the
  // track lies k hops from the start of the sound.
  static unsigned GetFZeroHop(double frameShiftSeconds);

  static constexpr uint32_t kSampleRate = kRecordingRate;
  static constexpr unsigned kCaptureBuffers = 5;

 private:
  // An F0 job or a sound analysis holds the take (or no longer does).
  void SetAnalysing(bool value);
  static void FZeroJob(ThreadController* controller);
  void RunFZeroJob();
  // Analyses, stores and reports one recorded block of at most frameLength samples.
  void ProcessBlock(const int16_t* samples, unsigned count);
  // The analysis of a sound that was not just recorded (Engineanalysis.cpp): the file at `path` read
  // into nextSound, or the sound in memory when the path is empty. Started on this thread; the job
  // runs on the worker.
  bool StartSoundAnalysis(const std::string& path);
  static void SoundAnalysisJob(ThreadController* controller);
  void RunSoundAnalysisJob();

  Settings* settings;
  uint32_t frameLength;
  AudioInputs inputs;
  std::string missingInput;
  AudioIn audioIn;
  ThreadController threadController;
  RecordStream recordStream;
  // The analysis settings of the recording or analysis under way, taken when it started.
  TakeAnalysisSettings analysisSettings;
  // The block handler's formant analysis, prepared at StartRecord so the capture thread allocates nothing.
  FormantBlockAnalyzer blockAnalyzer;
  Take take;
  // The take's sound and formant track, under the names the capture and the worker write them by.
  SoundMemoryStream& sound;
  std::vector<FormantValue>& formantTrack;
  // The recording's formants as the capture thread adds them; the take's track once it is over.
  std::vector<FormantValue> formantList;
  uint32_t maxRecordSamples;
  std::optional<uint32_t> recordLimitOverride;
  // Whether the sound and the formant list have room for the whole recording, so that neither moves
  // while it runs (set before the capture starts); the frames recorded so far, published by the
  // capture thread after each block's samples and formants are written.
  bool liveReadable = false;
  std::atomic<uint32_t> recordedFrames{0};
  std::atomic<bool> analysing{false};
  // A file's sound while its analysis runs: it takes the place of `sound` only when the job has
  // succeeded, and is emptied at the end either way. Handed to the worker by the thread start.
  SoundMemoryStream nextSound;
  // The file the job reads (empty for a re-analysis), and what it reports; written by the job before it
  // ends, read on this thread after it.
  std::string analysisPath;
  std::string importDescription;
  std::string importWarning;
  std::string analysisError;
  std::string recoveryPath;
  RecoveryWriter recovery;
  FormantTrackCallbackContainer formantTrackCallbacks;
  BlockCallbackContainer blockCallbacks;
  // The live F0 of recorded blocks (not of analysed files, whose F0 pass follows at once).
  LivePitch livePitch;
  FZeroAnalyzeCallbackContainer fzeroAnalyzeCallbacks;
  ProgressCallbackContainer progressCallbacks;
};

}  // namespace vowelscope
