// A recording from the real sound path whose sound server dies mid-take: the capture must end by
// itself and say the device was lost, keeping what came before. The server killed is a private one
// this test starts (the shared test server stays up for the other tests), and this program points the
// sound libraries at it before they start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../platform/Wavedevicesoundserver.h"
#include "Audiotestsupport.h"
#include "audio/Audioin.h"
#include "sound/Soundmemorystream.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using audiotest::Listener;
using audiotest::Mono16;

// A PulseAudio daemon of this test's own, with a null sink whose monitor is the default source.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const fs::path& folder) : socket((folder / "native").string()) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    pid = ::fork();
    if (pid == 0) {
      // Its complaints (no cookie, no D-Bus) are not the test's.
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::setenv("PULSE_RUNTIME_PATH", folder.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
      ::setenv("HOME", folder.c_str(), 1);
      const std::string native = "module-native-protocol-unix socket=" + socket;
      ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
               "--disallow-exit", "-n", "--use-pid-file=no", "--load=module-null-sink sink_name=lost norewinds=1",
               ("--load=" + native).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string server = "unix:" + socket;
    for (int i = 0; i < 100 && !up; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      up = std::system(("pactl -s " + server + " set-default-source lost.monitor >/dev/null 2>&1").c_str()) == 0;
    }
    if (up) ::setenv("PULSE_SERVER", server.c_str(), 1);
  }
  ~PrivateSoundServer() { Kill(); }

  bool IsUp() const { return up; }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }

 private:
  std::string socket;
  pid_t pid = -1;
  bool up = false;
};

TEST(SoundServerLoss, ServerKilledMidRecording_EndsTheCaptureAsLost_KeepingWhatCame) {
  VS_REQUIRE_SOUND(wavetest::MissingSoundServer());
  PrivateSoundServer server(fs::path(VOWELSCOPE_TEST_TMP) / "soundserverloss" / std::to_string(::getpid()));
  ASSERT_TRUE(server.IsUp()) << "the private sound server did not start";

  // The default input (PortAudio through ALSA's pulse plugin) now records the private server.
  AudioIn in(Mono16(), AudioInDevice());
  Listener listener;
  in.AddCallback(CallbackMethod<Listener, AudioCallbackParams>(&listener, &Listener::OnAudio));
  SoundMemoryStream target(Mono16());
  ASSERT_TRUE(in.Open(550, 5));
  ASSERT_TRUE(in.Start(&target));
  ASSERT_TRUE(listener.WaitForFrames(2750)) << "nothing came from the private server";

  server.Kill();
  // Lost (nothing comes any more) or failed (the library reports the error): either way it ends by
  // itself, which it never did before.
  ASSERT_TRUE(listener.WaitUntil(
      [](const std::vector<audiotest::Event>& events) {
        for (const auto& e : events) {
          if (e.type == kAudioLost || e.type == kAudioFailed) return true;
        }
        return false;
      },
      std::chrono::seconds(20)));
  EXPECT_GE(target.GetLength(), 2750u);
  in.Stop();
  in.Close();
}

}  // namespace
}  // namespace vowelscope
