#include "engine/Blockqueue.h"

#include <algorithm>

namespace vowelscope {

BlockQueue::BlockQueue(size_t capacity) : ring(std::max<size_t>(capacity, 1)) {}

bool BlockQueue::Push(const BlockResult& block) {
  const size_t next = pushed.load(std::memory_order_relaxed);
  // Acquire: the consumer's copy out of the slot about to be reused is finished before it is written.
  if (next - popped.load(std::memory_order_acquire) == ring.size()) {
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ring[next % ring.size()] = block;
  // Release: the record is whole in its slot before the consumer can see it counted.
  pushed.store(next + 1, std::memory_order_release);
  return true;
}

bool BlockQueue::Pop(BlockResult& block) {
  const size_t next = popped.load(std::memory_order_relaxed);
  if (next == pushed.load(std::memory_order_acquire)) return false;
  block = ring[next % ring.size()];
  popped.store(next + 1, std::memory_order_release);
  return true;
}

}  // namespace vowelscope
