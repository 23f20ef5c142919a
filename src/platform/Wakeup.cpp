#include "platform/Wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vowelscope::platform {

// An eventfd: a counter in the kernel, readable while it is above zero. Non-blocking, so that a Signal
// can never wait; its write fails only when the counter would overflow, and then it is readable anyway.
Wakeup::Wakeup() : descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Wakeup::~Wakeup() {
  if (descriptor >= 0) ::close(descriptor);
}

void Wakeup::Signal() noexcept {
  if (descriptor < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

void Wakeup::Drain() noexcept {
  if (descriptor < 0) return;
  uint64_t count = 0;
  // One read takes the whole count back to zero; EAGAIN when it already was.
  [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
}

}  // namespace vowelscope::platform
