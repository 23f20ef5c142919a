// The hand-over of recorded blocks from the capture thread to the window: the queue keeps their order
// and every field of each record, refuses (and counts) a block when full instead of waiting, goes round
// its ring any number of times, and with its wake-up carries blocks between two threads whole; and the
// capture side of it allocates nothing.

#include "engine/Blockqueue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/Wakeup.h"

// Every allocation through operator new in this program is counted, so that a test can tell that a
// stretch of code made none. Each form is replaced together with the delete that pairs with it, on
// malloc and free, so that the sanitizers' checks of pairs still hold.
namespace {
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace vowelscope {
namespace {

// A record whose every field tells its number, so that a record put together from two blocks shows.
BlockResult Numbered(int n) {
  BlockResult block;
  block.formant = FormantValue{60.0 + n, 300.0 + n, 2000.0 + n};
  block.pitch = FZeroValue{100.0f + static_cast<float>(n % 1000), 0.9f, 55.0f};
  block.peak = n;
  return block;
}

void ExpectWhole(const BlockResult& block, int n) {
  EXPECT_EQ(block.peak, n);
  EXPECT_EQ(block.formant.power, 60.0 + n);
  EXPECT_EQ(block.formant.f1, 300.0 + n);
  EXPECT_EQ(block.formant.f2, 2000.0 + n);
  EXPECT_EQ(block.pitch.frequency, 100.0f + static_cast<float>(n % 1000));
  EXPECT_EQ(block.pitch.score, 0.9f);
  EXPECT_EQ(block.pitch.power, 55.0f);
}

bool Readable(const platform::Wakeup& wakeup) {
  pollfd watched{wakeup.Descriptor(), POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

TEST(BlockQueue, BlocksComeOutInOrderAndWhole_AFullRingRefusesAndCountsTheBlock_AndTheRingWraps) {
  BlockQueue queue(3);
  ASSERT_EQ(queue.Capacity(), 3u);
  BlockResult out;
  EXPECT_FALSE(queue.Pop(out)) << "a new queue is empty";
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(queue.Push(Numbered(n)));
  EXPECT_EQ(queue.Waiting(), 3u);
  EXPECT_FALSE(queue.Push(Numbered(4))) << "full: the block is refused, not waited for";
  EXPECT_EQ(queue.Dropped(), 1u);
  ASSERT_TRUE(queue.Pop(out));
  ExpectWhole(out, 1);
  EXPECT_TRUE(queue.Push(Numbered(5))) << "a slot taken makes room again";
  for (const int n : {2, 3, 5}) {
    ASSERT_TRUE(queue.Pop(out));
    ExpectWhole(out, n);
  }
  EXPECT_FALSE(queue.Pop(out));

  // Round the ring many times, with the queue holding from one to three blocks at a time.
  int pushed = 100;
  int popped = 100;
  for (int round = 0; round < 50; ++round) {
    const int batch = 1 + round % 3;
    for (int i = 0; i < batch; ++i) ASSERT_TRUE(queue.Push(Numbered(pushed++)));
    for (int i = 0; i < batch; ++i) {
      ASSERT_TRUE(queue.Pop(out));
      ASSERT_EQ(out.peak, popped) << "round " << round;
      ExpectWhole(out, popped++);
    }
    EXPECT_FALSE(queue.Pop(out));
  }
  EXPECT_EQ(queue.Dropped(), 1u);
}

TEST(BlockQueue, TheWakeupIsReadableFromTheFirstSignalUntilItIsDrained) {
  platform::Wakeup wakeup;
  ASSERT_GE(wakeup.Descriptor(), 0);
  EXPECT_FALSE(Readable(wakeup));
  for (int i = 0; i < 3; ++i) wakeup.Signal();
  EXPECT_TRUE(Readable(wakeup));
  wakeup.Drain();
  EXPECT_FALSE(Readable(wakeup)) << "one drain takes every signal before it";
  wakeup.Drain();  // nothing to take: returns at once
  wakeup.Signal();
  EXPECT_TRUE(Readable(wakeup));
}

// The capture thread's part per block is a push and a signal; the window's a drain and pops.
TEST(BlockQueue, PushingAndSignalling_AllocateNothing) {
  BlockQueue queue(8);
  platform::Wakeup wakeup;
  BlockResult out;
  const long before = allocations.load();
  for (int n = 0; n < 1000; ++n) {
    if (queue.Push(Numbered(n))) wakeup.Signal();
    if (n % 5 == 4) {
      wakeup.Drain();
      while (queue.Pop(out)) {
      }
    }
  }
  const long made = allocations.load() - before;
  EXPECT_EQ(made, 0);
  EXPECT_EQ(queue.Dropped(), 0u);
  // The counting sees allocations at all (a check that the count is not simply never taken).
  auto* probe = new std::vector<int>(4);
  EXPECT_GT(allocations.load() - before, made);
  delete probe;
}

// A capture thread and a window thread as in the program: the producer pushes and signals, never
// waiting; the consumer sleeps on the descriptor, drains it and pops. Every block arrives once, in
// order and whole, or is counted as dropped.
TEST(BlockQueue, BetweenAProducerAndAConsumerThread_EveryBlockArrivesInOrderAndWholeOrIsCounted) {
  constexpr int kBlocks = 20000;
  BlockQueue queue(64);
  platform::Wakeup wakeup;
  std::atomic<bool> finished{false};
  std::thread producer([&] {
    for (int n = 1; n <= kBlocks; ++n) {
      if (queue.Push(Numbered(n))) wakeup.Signal();
      if (n % 512 == 0) std::this_thread::yield();
    }
    finished.store(true, std::memory_order_release);
    wakeup.Signal();
  });
  int received = 0;
  int last = 0;
  bool allWhole = true;
  for (;;) {
    // Read before the queue is emptied: once the producer is seen finished, one more emptying takes
    // everything it pushed.
    const bool done = finished.load(std::memory_order_acquire);
    pollfd watched{wakeup.Descriptor(), POLLIN, 0};
    ::poll(&watched, 1, done ? 0 : 1000);
    wakeup.Drain();
    BlockResult out;
    while (queue.Pop(out)) {
      allWhole = allWhole && out.peak > last && out.formant.f1 == 300.0 + out.peak &&
                 out.formant.f2 == 2000.0 + out.peak && out.formant.power == 60.0 + out.peak;
      last = out.peak;
      ++received;
    }
    if (done) break;
  }
  producer.join();
  EXPECT_TRUE(allWhole) << "a block out of order or put together from two";
  EXPECT_EQ(received + static_cast<long>(queue.Dropped()), kBlocks);
  EXPECT_GT(received, 0);
}

}  // namespace
}  // namespace vowelscope
