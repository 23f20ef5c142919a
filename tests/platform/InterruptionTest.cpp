// A caught termination signal: the flag says which came first, and the descriptor an event loop watches
// becomes readable when it comes, so that a window hears of it at once, and is emptied again once taken.
#include "platform/Interruption.h"

#include <poll.h>

#include <csignal>

#include <gtest/gtest.h>

namespace vowelscope::platform {
namespace {

bool Readable(int descriptor) {
  pollfd watched = {descriptor, POLLIN, 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

TEST(Interruption, ACaughtSignal_SetsTheFlag_AndWakesTheDescriptorUntilItIsDrained) {
  CatchTermination();
  const int descriptor = InterruptionDescriptor();
  ASSERT_GE(descriptor, 0);
  DrainInterruptionDescriptor();
  EXPECT_FALSE(Readable(descriptor));
  EXPECT_EQ(InterruptingSignal(), 0);

  ASSERT_EQ(::raise(SIGHUP), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(InterruptingSignal(), SIGHUP) << "the first one caught";
  EXPECT_TRUE(Readable(descriptor));
  DrainInterruptionDescriptor();
  EXPECT_FALSE(Readable(descriptor)) << "both wake-ups taken at once";

  ClearInterruption();
  EXPECT_EQ(InterruptingSignal(), 0);
  EXPECT_EQ(InterruptionDescriptor(), descriptor) << "made once";
  CatchInterruptions();
  EXPECT_EQ(InterruptionDescriptor(), descriptor);
}

}  // namespace
}  // namespace vowelscope::platform
