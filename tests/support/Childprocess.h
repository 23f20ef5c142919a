#pragma once
// A child process for the tests that kill one at a chosen moment (mid-save, mid-recording): it runs a
// body that says once through a pipe when it has reached the point the test waits for.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vowelscope::testsupport {

class ChildProcess {
 public:
  // Forks; the child runs body(readyFd) and ends with _exit(0) should body return.
  explicit ChildProcess(const std::function<void(int readyFd)>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      body(ends[1]);
      _exit(0);
    }
    ::close(ends[1]);
    ready = ends[0];
  }
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Until the child has written its byte; false when it ended without.
  bool WaitReady() {
    char byte = 0;
    const bool told = ready >= 0 && ::read(ready, &byte, 1) == 1;
    if (ready >= 0) ::close(ready);
    ready = -1;
    return told;
  }
  // SIGKILL and reap; the wait status (0 when there was no child).
  int Kill() {
    if (pid <= 0) return 0;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }

  // For the child: the one byte that tells the parent it is ready.
  static void TellReady(int readyFd) {
    const char byte = 1;
    if (::write(readyFd, &byte, 1) != 1) _exit(2);
  }

 private:
  pid_t pid = -1;
  int ready = -1;
};

}  // namespace vowelscope::testsupport
