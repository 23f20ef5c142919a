/*
 * Chooses and opens the input an AudioIn records from. A null list falls back to the PortAudio
 * input list, while Only drops the list and keeps one device, so List is then empty and Open uses
 * that device whatever name is asked. Open tries the named input first through OpenOn, and only
 * when that fails does IsListed read the list, to tell a refused input from a missing one.
 */
#include "audio/Audioinputs.h"

#include <algorithm>
#include <utility>

#include "platform/Portaudiowaveinlist.h"

namespace vowelscope {

AudioInputs::AudioInputs(std::shared_ptr<WaveInDeviceList> list)
    : list(list != nullptr ? std::move(list) : std::make_shared<PortAudioWaveInList>()) {}

AudioInputs AudioInputs::Only(std::shared_ptr<WaveInDevice> device) {
  AudioInputs inputs;
  // The default constructor has just made a PortAudio list; dropping it keeps Only from starting
  // the sound system and leaves List empty.
  inputs.list.reset();
  inputs.only = std::move(device);
  return inputs;
}

std::vector<WaveDeviceInfo> AudioInputs::List() const {
  return list != nullptr ? list->List() : std::vector<WaveDeviceInfo>();
}

AudioInputs::OpenResult AudioInputs::Open(AudioIn& in, const std::string& name, unsigned bytes,
                                          unsigned count) const {
  if (only != nullptr) {
    if (in.SetWaveDevice(only) && in.Open(bytes, count)) return OpenResult::Opened;
    in.Close();
    return OpenResult::Failed;
  }
  // The input asked for is tried first, so the common case asks the sound system for no list; only a
  // failure says whether the input is gone or refused.
  if (OpenOn(in, name, bytes, count)) return OpenResult::Opened;
  // An empty name was already the default, and a listed name means the input is present but
  // refused, so neither case falls back.
  if (name.empty() || IsListed(name)) return OpenResult::Failed;
  return OpenOn(in, std::string(), bytes, count) ? OpenResult::OpenedDefault : OpenResult::Failed;
}

bool AudioInputs::OpenOn(AudioIn& in, const std::string& name, unsigned bytes, unsigned count) const {
  std::shared_ptr<WaveInDevice> device = list != nullptr ? list->Make(name) : nullptr;
  if (device == nullptr || !in.SetWaveDevice(std::move(device))) return false;
  if (in.Open(bytes, count)) return true;
  in.Close();
  return false;
}

bool AudioInputs::IsListed(const std::string& name) const {
  const std::vector<WaveDeviceInfo> inputs = List();
  return std::any_of(inputs.begin(), inputs.end(), [&](const WaveDeviceInfo& input) { return input.name == name; });
}

}  // namespace vowelscope
