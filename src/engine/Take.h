#pragma once
// One take: its sound, the formant track, the live pitch of its recording and the F0 result, its name
// and folder, whether it is saved, and where its analysis stands. The window, the charts and the
// practice panel read these here and redraw when the take announces a change, instead of each keeping
// a copy of its own.
//
// Threads: the take belongs to the user-interface thread, which alone changes its name, saved state,
// live pitch and analysis state, and alone announces. While the take records, the capture thread
// appends to the sound and the formant track; while it is analysed, the worker replaces them: read them
// only while IsBusy is false. The F0 result is swapped atomically and may be read at any time.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Formantvalue.h"
#include "analysis/Fzero.h"
#include "engine/Blockresult.h"
#include "sound/Recordingformat.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {

class Take;

// What changed in a take.
enum class TakeChange {
  Recording,  // a recording began: the last take's sound, tracks and name are gone
  LiveBlock,  // a recorded block arrived, with its live pitch
  Recorded,   // the recording ended: its sound and formant track are whole (its F0 pass may follow)
  Analysing,  // an analysis of the take began (after a recording, of a file, or again)
  Analysed,   // its analysis reported its end: the new tracks, or after a failure those that were there
  Opened,     // a saved session was read into it
  Named,      // its name, folder or saved state changed
};

// What an analysis works on.
enum class AnalysisOf {
  Recording,  // the F0 pass over the take just recorded: its sound and formant track stay
  Sound,      // a file, the take again or a recovered one: on success the sound and both tracks are new
};

// Told of every change, on the user-interface thread.
class TakeListener {
 public:
  virtual ~TakeListener() = default;
  virtual void TakeChanged(Take& take, TakeChange change) = 0;
};

class Take {
 public:
  explicit Take(const SoundFormat& format);
  Take(const Take&) = delete;
  Take& operator=(const Take&) = delete;

  // A listener stays until removed; it must outlive the take or be removed first.
  void AddListener(TakeListener* listener);
  void RemoveListener(TakeListener* listener);

  // The sound, the formant track (one value per block) and the F0 result: see the thread rules above.
  SoundMemoryStream& GetSound() { return sound; }
  const SoundMemoryStream& GetSound() const { return sound; }
  std::vector<FormantValue>& GetFormantTrack() { return formantTrack; }
  const std::vector<FormantValue>& GetFormantTrack() const { return formantTrack; }
  std::shared_ptr<const FZeroResult> GetFZeroResult() const { return std::atomic_load(&fzeroResult); }
  void SetFZeroResult(std::shared_ptr<const FZeroResult> result) { std::atomic_store(&fzeroResult, std::move(result)); }

  // The capture thread or the worker holds the sound and the tracks (set by the Engine, read anywhere).
  bool IsBusy() const { return busy.load(); }
  void SetBusy(bool value) { busy.store(value); }

  // A recording begins: the live pitch is emptied, the take has no name and nothing unsaved yet.
  void BeginRecording();
  bool IsRecording() const { return recording; }
  // A recorded block's record as it reached this thread; ignored once the recording is over (a block
  // still queued then belongs to no take on screen).
  void AddLiveBlock(const BlockResult& block);
  // The recording is over, its sound whole: unsaved when it holds anything. Its analysis, when one
  // follows, is begun before this.
  void EndRecording();
  // The live F0 of the recording, one value per block; empty before the first recording.
  const FZeroResult& GetLivePitch() const { return *livePitch; }

  // An analysis was asked for and its end is awaited; EndAnalysis when it reported (success or not). A
  // failure reported since BeginAnalysis stays the last analysis's verdict.
  void BeginAnalysis(AnalysisOf what);
  void EndAnalysis(bool success);
  bool IsAnalysisPending() const { return analysisPending; }
  bool LastAnalysisFailed() const { return analysisFailed; }
  // What the pending or last analysis works on.
  AnalysisOf GetAnalysisOf() const { return analysis; }
  // What the F0 chart shows: the live track while recording and until the analysis reports, then the
  // F0 result (null without one).
  std::shared_ptr<const FZeroResult> GetShownFZero() const;

  // The file the take was saved to, opened from or analysed from (its file name and its folder), and
  // whether it has changed since it was last saved.
  void SetFile(const std::string& path, bool unsaved);
  // A take of no file (a recording, a recovered one), unsaved or not.
  void ClearFile(bool unsaved);
  void SetUnsaved(bool value);
  const std::string& GetName() const { return name; }
  const std::string& GetFolder() const { return folder; }
  bool IsUnsaved() const { return unsaved; }
  // A session read into the take: announced as opened, with what its files did not agree on.
  void Opened(const std::string& path, std::string warning);
  // After Opened: one line per file that does not fit its sound; else empty.
  const std::string& GetOpenWarning() const { return openWarning; }

 private:
  void Announce(TakeChange change);

  SoundMemoryStream sound;
  std::vector<FormantValue> formantTrack;
  // Replaced only with std::atomic_store and read with std::atomic_load.
  std::shared_ptr<const FZeroResult> fzeroResult;
  std::atomic<bool> busy{false};
  // Replaced, not emptied, at a new recording: a paint may still hold the last one.
  std::shared_ptr<FZeroResult> livePitch;
  bool recording = false;
  bool analysisPending = false;
  bool analysisFailed = false;
  AnalysisOf analysis = AnalysisOf::Recording;
  std::string name;
  std::string folder;
  bool unsaved = false;
  std::string openWarning;
  std::vector<TakeListener*> listeners;
};

}  // namespace vowelscope
