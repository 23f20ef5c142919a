// The choice of the recording input by name, with the default input as the fallback: on inputs given in
// memory (an input can be taken away as a microphone is unplugged), and on the machine's inputs through
// PortAudio, which with the test sound server are its ALSA devices onto the null sink's monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../platform/Wavedevicesoundserver.h"
#include "Audiotestsupport.h"
#include "audio/Audioin.h"
#include "audio/Audioinputs.h"
#include "platform/Virtualwavein.h"
#include "platform/Virtualwaveinlist.h"
#include "sound/Soundmemorystream.h"

namespace vowelscope {
namespace {

using audiotest::Listener;
using audiotest::Mono16;
using wavetest::MissingSoundServer;

constexpr unsigned kBlockBytes = 550;

TEST(AudioInputs, Open_TakesTheNamedInput_OrTheDefaultWhenItIsNotThere) {
  struct Case {
    const char* what;
    std::string name;
    bool unplugUsb;         // the USB microphone is taken away before the recording
    bool defaultRefuses;    // the default input fails to open
    bool usbRefuses;        // the USB microphone is there but fails to open
    AudioInputs::OpenResult result;
    const char* openedOn;  // null when nothing may be open
  };
  using R = AudioInputs::OpenResult;
  const Case cases[] = {
      {"no name: the default", "", false, false, false, R::Opened, "built-in"},
      {"a named input that is there", "USB mic", false, false, false, R::Opened, "USB mic"},
      {"the default by its name", "built-in", false, false, false, R::Opened, "built-in"},
      {"a name no input has", "headset", false, false, false, R::OpenedDefault, "built-in"},
      {"the named input was unplugged", "USB mic", true, false, false, R::OpenedDefault, "built-in"},
      {"unplugged, and the default refuses", "USB mic", true, true, false, R::Failed, nullptr},
      {"there but refusing: no silent switch", "USB mic", false, false, true, R::Failed, nullptr},
      {"the default refuses", "", false, true, false, R::Failed, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto builtIn = std::make_shared<VirtualWaveIn>();
    auto usb = std::make_shared<VirtualWaveIn>();
    auto list = std::make_shared<VirtualWaveInList>();
    list->Add("USB mic", usb);
    list->Add("built-in", builtIn, true);
    if (c.unplugUsb) list->Remove("USB mic");
    if (c.defaultRefuses) builtIn->InjectFailure(WaveOperation::Open);
    if (c.usbRefuses) usb->InjectFailure(WaveOperation::Open);

    AudioInputs inputs(list);
    AudioIn in(Mono16(), AudioInDevice(), nullptr);
    EXPECT_EQ(inputs.Open(in, c.name, kBlockBytes, 5), c.result);
    EXPECT_EQ(builtIn->IsOpen(), c.openedOn != nullptr && std::string(c.openedOn) == "built-in");
    EXPECT_EQ(usb->IsOpen(), c.openedOn != nullptr && std::string(c.openedOn) == "USB mic");
    EXPECT_EQ(in.GetBufferCount(), c.openedOn != nullptr ? 5u : 0u);
  }
}

TEST(AudioInputs, List_MarksTheDefault_AndFollowsInputsComingAndGoing) {
  auto list = std::make_shared<VirtualWaveInList>();
  AudioInputs inputs(list);
  EXPECT_TRUE(inputs.List().empty());
  AudioIn in(Mono16(), AudioInDevice(), nullptr);
  EXPECT_EQ(inputs.Open(in, "", kBlockBytes, 5), AudioInputs::OpenResult::Failed) << "no input at all";

  list->Add("built-in", std::make_shared<VirtualWaveIn>());
  list->Add("USB mic", std::make_shared<VirtualWaveIn>());
  auto names = [&] {
    std::vector<std::string> shown;
    for (const WaveDeviceInfo& input : inputs.List()) shown.push_back(input.name + (input.isDefault ? " *" : ""));
    return shown;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"built-in *", "USB mic"})) << "the first one is the default";
  list->Remove("built-in");
  EXPECT_EQ(names(), (std::vector<std::string>{"USB mic *"})) << "the default goes to the one left";
  EXPECT_EQ(inputs.Open(in, "built-in", kBlockBytes, 5), AudioInputs::OpenResult::OpenedDefault);
}

TEST(AudioInputs, OnlyOneDevice_IsUsedWhateverTheName) {
  auto device = std::make_shared<VirtualWaveIn>();
  AudioInputs inputs = AudioInputs::Only(device);
  EXPECT_TRUE(inputs.List().empty());
  AudioIn in(Mono16(), AudioInDevice(), nullptr);
  EXPECT_EQ(inputs.Open(in, "USB mic", kBlockBytes, 5), AudioInputs::OpenResult::Opened);
  EXPECT_TRUE(device->IsOpen());
}

// Records a tenth of a second from `in`, which is open: the capture starts, hands over blocks and ends.
void ExpectRecords(AudioIn& in) {
  Listener listener;
  in.AddCallback(CallbackMethod<Listener, AudioCallbackParams>(&listener, &Listener::OnAudio));
  SoundMemoryStream recording(Mono16());
  ASSERT_TRUE(in.Start(&recording));
  EXPECT_TRUE(listener.WaitForFrames(1102));
  EXPECT_TRUE(in.Stop());
  EXPECT_TRUE(in.Close());
  EXPECT_EQ(listener.Count(4), 0);
  EXPECT_GE(recording.GetLength(), 1102u);
}

TEST(AudioInputs, TheMachinesInputs_AreListedAndOpenedByName) {
  VS_REQUIRE_SOUND(MissingSoundServer());
  AudioInputs inputs;
  const std::vector<WaveDeviceInfo> listed = inputs.List();
  ASSERT_FALSE(listed.empty()) << "the sound server's inputs";
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const WaveDeviceInfo& i) { return i.isDefault; }), 1);

  // Each listed input by its name: the name is looked up again when the device opens.
  for (const WaveDeviceInfo& input : listed) {
    SCOPED_TRACE(input.name);
    AudioIn in(Mono16(), AudioInDevice(), nullptr);
    ASSERT_EQ(inputs.Open(in, input.name, kBlockBytes, 5), AudioInputs::OpenResult::Opened);
    ExpectRecords(in);
  }
  AudioIn in(Mono16(), AudioInDevice(), nullptr);
  ASSERT_EQ(inputs.Open(in, "Vowelscope test: no such input", kBlockBytes, 5), AudioInputs::OpenResult::OpenedDefault);
  ExpectRecords(in);
}

}  // namespace
}  // namespace vowelscope
