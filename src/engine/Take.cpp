#include "engine/Take.h"

#include <algorithm>
#include <utility>

#include "base/Stringutilities.h"

namespace vowelscope {

Take::Take(const SoundFormat& format) : sound(format), livePitch(std::make_shared<FZeroResult>(kRecordingBlockSeconds, 0)) {}

void Take::AddListener(TakeListener* listener) {
  if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void Take::RemoveListener(TakeListener* listener) {
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void Take::Announce(TakeChange change) {
  // A copy: a listener may remove itself while it is told.
  const std::vector<TakeListener*> told = listeners;
  for (TakeListener* listener : told) listener->TakeChanged(*this, change);
}

void Take::BeginRecording() {
  livePitch = std::make_shared<FZeroResult>(kRecordingBlockSeconds, 0);
  recording = true;
  analysisPending = false;
  name.clear();
  folder.clear();
  unsaved = false;
  openWarning.clear();
  Announce(TakeChange::Recording);
}

void Take::AddLiveBlock(const BlockResult& block) {
  if (!recording) return;
  livePitch->values.push_back(block.pitch);
  Announce(TakeChange::LiveBlock);
}

void Take::EndRecording() {
  if (!recording) return;
  recording = false;
  unsaved = sound.GetLength() > 0;
  Announce(TakeChange::Recorded);
}

void Take::BeginAnalysis(AnalysisOf what) {
  analysis = what;
  analysisPending = true;
  analysisFailed = false;
  Announce(TakeChange::Analysing);
}

void Take::EndAnalysis(bool success) {
  analysisPending = false;
  // A failure stays until the next BeginAnalysis: a worker that could not start reports at once, and a
  // report of success queued behind it must not hide that from the window still waiting on both.
  if (!success) analysisFailed = true;
  Announce(TakeChange::Analysed);
}

std::shared_ptr<const FZeroResult> Take::GetShownFZero() const {
  // The last take's dots stay off from the start of a recording; its live dots show until the full pass
  // over the take reports and replaces them.
  if (recording || analysisPending) return livePitch;
  return GetFZeroResult();
}

void Take::SetFile(const std::string& path, bool unsavedNow) {
  name = GetFileNamePart(path);
  folder = GetDirectoryPart(path);
  unsaved = unsavedNow;
  Announce(TakeChange::Named);
}

void Take::ClearFile(bool unsavedNow) {
  name.clear();
  folder.clear();
  unsaved = unsavedNow;
  Announce(TakeChange::Named);
}

void Take::SetUnsaved(bool value) {
  if (unsaved == value) return;
  unsaved = value;
  Announce(TakeChange::Named);
}

void Take::Opened(const std::string& path, std::string warning) {
  openWarning = std::move(warning);
  name = GetFileNamePart(path);
  folder = GetDirectoryPart(path);
  unsaved = false;
  Announce(TakeChange::Opened);
}

}  // namespace vowelscope
