#include "platform/Interruption.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace vowelscope::platform {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnSignal(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
}

}  // namespace

namespace {

void Catch(std::initializer_list<int> signals) {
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

int ExitStatusForSignal(int signal) { return 128 + signal; }

}  // namespace vowelscope::platform
