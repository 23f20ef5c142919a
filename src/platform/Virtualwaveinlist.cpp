/*
 * Keeps named input devices in a vector in the order they were added, with one name marked as the
 * default. Add, Remove, List and Make all look inputs up by exact name.
 */
#include "platform/Virtualwaveinlist.h"

#include <algorithm>

namespace vowelscope {

void VirtualWaveInList::Add(const std::string& name, std::shared_ptr<WaveInDevice> device, bool isDefault) {
  auto found = std::find_if(inputs.begin(), inputs.end(), [&](const Input& input) { return input.name == name; });
  if (found != inputs.end()) {
    found->device = std::move(device);
  } else {
    inputs.push_back(Input{name, std::move(device)});
  }
  // A replaced name keeps its place in the order. The very first input becomes the default even
  // when isDefault is false.
  if (isDefault || inputs.size() == 1) defaultName = name;
}

void VirtualWaveInList::Remove(const std::string& name) {
  std::erase_if(inputs, [&](const Input& input) { return input.name == name; });
  // Only removing the default moves it, to the front input left, or to an empty name when none
  // remain.
  if (name == defaultName) defaultName = inputs.empty() ? std::string() : inputs.front().name;
}

std::vector<WaveDeviceInfo> VirtualWaveInList::List() {
  std::vector<WaveDeviceInfo> list;
  for (const Input& input : inputs) list.push_back(WaveDeviceInfo{input.name, input.name == defaultName});
  return list;
}

std::shared_ptr<WaveInDevice> VirtualWaveInList::Make(const std::string& name) {
  if (inputs.empty()) return nullptr;
  // The stored shared pointer itself is returned, so repeated calls give the same device.
  const std::string& wanted = name.empty() ? defaultName : name;
  for (const Input& input : inputs) {
    if (input.name == wanted) return input.device;
  }
  return nullptr;
}

}  // namespace vowelscope
