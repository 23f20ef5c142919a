#include "platform/Interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace vowelscope::platform {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The pipe a caught signal writes a byte into, so that an event loop wakes for it; -1 until made.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

extern "C" void OnSignal(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
  // write is safe in a handler; a full pipe already wakes its reader. errno is the interrupted code's.
  const int saved = errno;
  const int fd = wakeWrite.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void MakeWakePipe() {
  if (wakeRead.load() >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;  // no pipe: the flag alone still works
  wakeWrite.store(ends[1]);
  wakeRead.store(ends[0]);
}

}  // namespace

namespace {

void Catch(std::initializer_list<int> signals) {
  MakeWakePipe();
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls: a read or write under way finishes instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : signals) {
    struct sigaction before = {};
    sigaction(signal, &action, &before);
    // A signal ignored from the start (a job started in the background, nohup) stays ignored.
    if (before.sa_handler == SIG_IGN) sigaction(signal, &before, nullptr);
  }
}

}  // namespace

void CatchInterruptions() { Catch({SIGINT, SIGTERM}); }

void CatchTermination() { Catch({SIGTERM, SIGHUP}); }

int InterruptingSignal() { return caught.load(); }

void ClearInterruption() { caught.store(0); }

int InterruptionDescriptor() { return wakeRead.load(); }

void DrainInterruptionDescriptor() {
  const int fd = wakeRead.load();
  if (fd < 0) return;
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

int ExitStatusForSignal(int signal) { return 128 + signal; }

}  // namespace vowelscope::platform
