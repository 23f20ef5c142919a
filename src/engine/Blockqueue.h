#pragma once
// The hand-over of recorded blocks from the capture thread to the window's thread: a ring of records
// made once, at its full size, so that the capture thread neither allocates nor waits to hand a block
// on. One thread pushes and one thread pops; each side owns its index and reads the other's, so no lock
// is taken. When the reader has fallen a whole ring behind, a new block is dropped and counted rather
// than held up: the capture thread must go on taking the sound.

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/Blockresult.h"

namespace vowelscope {

class BlockQueue {
 public:
  // Room for `capacity` blocks (at least one), taken now.
  explicit BlockQueue(size_t capacity);
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;

  // The producer's side: false, and the block counted as dropped, when the ring is full.
  bool Push(const BlockResult& block);
  // The consumer's side: the oldest block not yet taken; false when there is none.
  bool Pop(BlockResult& block);

  // The consumer's side: the blocks waiting now (more may come while they are taken).
  size_t Waiting() const {
    return pushed.load(std::memory_order_acquire) - popped.load(std::memory_order_relaxed);
  }

  size_t Capacity() const { return ring.size(); }
  // Blocks refused since construction because the ring was full. Safe from any thread.
  size_t Dropped() const { return dropped.load(std::memory_order_relaxed); }

 private:
  std::vector<BlockResult> ring;
  // Counts of blocks pushed and popped since construction; a block's slot is its count modulo the
  // capacity. The producer alone writes `pushed`, the consumer alone `popped`.
  std::atomic<size_t> pushed{0};
  std::atomic<size_t> popped{0};
  std::atomic<size_t> dropped{0};
};

}  // namespace vowelscope
