#pragma once
// A wake-up one thread gives another's event loop without allocating, locking or waiting: a descriptor
// that becomes readable when Signal is called and stays so until Drain. The window watches one to hear
// that the capture thread has queued blocks, and one to hear of a caught termination signal (Signal is
// safe in a signal handler).

namespace vowelscope::platform {

class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Readable while a Signal is not yet drained; -1 when it could not be made (the process is out of
  // descriptors), and then Signal and Drain do nothing.
  int Descriptor() const { return descriptor; }
  // From any thread, as often as wanted: never blocks and never allocates. Signals before a Drain
  // make one wake-up.
  void Signal() noexcept;
  // The watching thread, when it wakes: forgets the signals so far (a later Signal wakes it again).
  void Drain() noexcept;

 private:
  int descriptor = -1;
};

}  // namespace vowelscope::platform
