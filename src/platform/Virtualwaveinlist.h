#pragma once
// Inputs given in memory, each a device under a name (usually a VirtualWaveIn): the device list of tests
// and of runs without a sound card. Inputs can be taken away again, as when a microphone is unplugged.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Wavedevicelist.h"

namespace vowelscope {

class VirtualWaveInList : public WaveInDeviceList {
 public:
  // Adds (or replaces) the input of this name; the first one added is the default until another is
  // made the default.
  void Add(const std::string& name, std::shared_ptr<WaveInDevice> device, bool isDefault = false);
  // Takes the input away; the default goes to the first one left.
  void Remove(const std::string& name);

  std::vector<WaveDeviceInfo> List() override;
  // The device added under that name (the default's for an empty name); null when there is none.
  std::shared_ptr<WaveInDevice> Make(const std::string& name) override;

 private:
  struct Input {
    std::string name;
    std::shared_ptr<WaveInDevice> device;
  };
  std::vector<Input> inputs;
  std::string defaultName;
};

}  // namespace vowelscope
