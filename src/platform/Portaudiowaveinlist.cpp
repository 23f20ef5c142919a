#include "platform/Portaudiowaveinlist.h"

#include <portaudio.h>

#include "platform/Portaudiolibrary.h"
#include "platform/Portaudiowavein.h"

namespace vowelscope {

std::vector<WaveDeviceInfo> PortAudioWaveInList::List() {
  std::vector<WaveDeviceInfo> inputs;
  if (!AcquirePortAudio()) return inputs;
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxInputChannels <= 0 || info->name == nullptr) continue;
    // The first of two inputs of one name (another host API's view of the same card) is the one a
    // name opens, so only it is offered.
    if (FindPortAudioDevice(true, info->name) != i) continue;
    inputs.push_back(WaveDeviceInfo{info->name, i == defaultInput});
  }
  ReleasePortAudio();
  return inputs;
}

std::shared_ptr<WaveInDevice> PortAudioWaveInList::Make(const std::string& name) {
  return name.empty() ? std::make_shared<PortAudioWaveIn>() : std::make_shared<PortAudioWaveIn>(name);
}

}  // namespace vowelscope
