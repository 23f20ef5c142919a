#pragma once
// The inputs a recording may use and the choice among them: the user names an input, and when no input
// of that name is there (a microphone unplugged, another machine) the recording uses the default input
// rather than not starting at all. Owner's thread only.

#include <memory>
#include <string>
#include <vector>

#include "audio/Audioin.h"
#include "platform/Wavedevicelist.h"

namespace vowelscope {

class AudioInputs {
 public:
  // The machine's inputs (PortAudio) when the list is null.
  explicit AudioInputs(std::shared_ptr<WaveInDeviceList> list = nullptr);
  // Always this one device, whatever name is asked for; it lists nothing.
  static AudioInputs Only(std::shared_ptr<WaveInDevice> device);

  // The inputs present now, the default one marked.
  std::vector<WaveDeviceInfo> List() const;

  enum class OpenResult {
    Opened,         // the input asked for (or the default, when none was named)
    OpenedDefault,  // no input has the name asked for: the default input instead
    Failed,         // nothing is open: the input is there but refused, or the default cannot be opened
  };
  // Puts `in` on the input named `name` (empty: the default) and opens it with `bytes` and `count` as
  // AudioIn::Open takes them. `in` must be closed.
  OpenResult Open(AudioIn& in, const std::string& name, unsigned bytes, unsigned count) const;

 private:
  bool OpenOn(AudioIn& in, const std::string& name, unsigned bytes, unsigned count) const;
  bool IsListed(const std::string& name) const;

  std::shared_ptr<WaveInDeviceList> list;
  std::shared_ptr<WaveInDevice> only;
};

}  // namespace vowelscope
