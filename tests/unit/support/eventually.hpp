// Waiting in tests for what other processes and threads bring about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kova_test {

// Polls `condition` until it holds (true) or `limit` has passed (false).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace kova_test
