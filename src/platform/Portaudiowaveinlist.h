#pragma once
// The machine's sound inputs as PortAudio lists them. Each listing starts the library for the moment it
// takes (unless a device holds it already), so nothing of the sound system runs between listings.

#include "platform/Wavedevicelist.h"

namespace vowelscope {

class PortAudioWaveInList : public WaveInDeviceList {
 public:
  std::vector<WaveDeviceInfo> List() override;
  // A PortAudioWaveIn that looks the name up when it is opened.
  std::shared_ptr<WaveInDevice> Make(const std::string& name) override;
};

}  // namespace vowelscope
