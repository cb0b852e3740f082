// A call of the page whose answer is recorded, as the page would get it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "core/ipc.hpp"

namespace kova_test {

// Filled once, from whichever thread answers; wait() before reading it when
// the answer comes from another thread.
struct RecordedAnswer {
  bool answered = false;
  bool ok = false;
  std::string text;  // the answer's JSON text
  fw::Json value;    // the same, parsed

  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return answered; });
  }

  std::mutex mutex;
  std::condition_variable changed;
};

inline fw::InvokeResolver recording_resolver(std::shared_ptr<RecordedAnswer> answer) {
  return fw::InvokeResolver([answer](bool ok, std::string text) {
    fw::Json value = fw::Json::parse(text);
    std::lock_guard lock(answer->mutex);
    answer->answered = true;
    answer->ok = ok;
    answer->text = std::move(text);
    answer->value = std::move(value);
    answer->changed.notify_all();
  });
}

struct RecordedCall {
  fw::Invoke invoke;
  std::shared_ptr<RecordedAnswer> answer;
};

// The call `command` with `body`, sent from the window `window`.
inline RecordedCall recorded_call(std::string command, fw::InvokeBody body = fw::Json::object(),
                                  std::string window = "main") {
  auto answer = std::make_shared<RecordedAnswer>();
  return RecordedCall{fw::Invoke{std::move(command), std::move(body), recording_resolver(answer), std::move(window)},
                      answer};
}

}  // namespace kova_test
