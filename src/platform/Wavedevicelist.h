#pragma once
// The sound inputs of the machine as a list the user can pick from. Inputs are known by name: the names
// stay the same from one run to the next, where the sound system's device numbers change as devices
// come and go. Called on the owner's thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/Wavedevice.h"

namespace vowelscope {

struct WaveDeviceInfo {
  std::string name;  // as the sound system gives it (UTF-8)
  bool isDefault = false;
};

class WaveInDeviceList {
 public:
  virtual ~WaveInDeviceList() = default;

  // The inputs present now, in the sound system's order, the default one marked; empty when the sound
  // system cannot be asked.
  virtual std::vector<WaveDeviceInfo> List() = 0;
  // A device that records from the input of this name; an empty name is the default input. Null, or a
  // device whose Open fails, when there is no such input at the time it is opened.
  virtual std::shared_ptr<WaveInDevice> Make(const std::string& name) = 0;
};

}  // namespace vowelscope
