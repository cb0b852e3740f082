// The task runtime: a task never waits for a free worker, and one that
// throws ends the process with its text instead of without a word.
#include "core/runtime.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <latch>
#include <memory>
#include <stdexcept>

namespace {

TEST(Runtime, ATaskThatBlocksDoesNotHoldUpTheNext) {
  auto release = std::make_shared<std::latch>(1);
  auto second_ran = std::make_shared<std::latch>(1);
  fw::runtime::spawn([release] { release->wait(); });
  fw::runtime::spawn([second_ran] { second_ran->count_down(); });
  second_ran->wait();
  release->count_down();
}

TEST(RuntimeDeathTest, AnExceptionInATaskIsFatalWithItsText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        fw::runtime::spawn([] { throw std::invalid_argument("header value holds a line break"); });
        for (;;) pause();
      },
      "a background task failed: header value holds a line break");
  EXPECT_DEATH(
      {
        fw::runtime::spawn([] { throw 42; });
        for (;;) pause();
      },
      "a background task failed with an exception that is not a std::exception");
}

}  // namespace
