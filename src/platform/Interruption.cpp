#include "platform/Interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/Wakeup.h"

namespace vowelscope::platform {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

// What a caught signal wakes an event loop with; null until made. Made once and never destroyed, so that a
// signal at the very end of the process cannot write to a closed (or reused) descriptor.
std::atomic<Wakeup*> wake{nullptr};

extern "C" void OnSignal(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
  // Signal only writes to an eventfd, which is safe in a handler. errno is the interrupted code's.
  const int saved = errno;
  if (Wakeup* const w = wake.load()) w->Signal();
  errno = saved;
}

void MakeWake() {
  if (wake.load() != nullptr) return;
  // Without a descriptor the flag alone still works.
  wake.store(new Wakeup);
}

}  // namespace

namespace {

void Catch(std::initializer_list<int> signals) {
  MakeWake();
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

int InterruptionDescriptor() {
  const Wakeup* const w = wake.load();
  return w != nullptr ? w->Descriptor() : -1;
}

void DrainInterruptionDescriptor() {
  if (Wakeup* const w = wake.load()) w->Drain();
}

int ExitStatusForSignal(int signal) { return 128 + signal; }

}  // namespace vowelscope::platform
