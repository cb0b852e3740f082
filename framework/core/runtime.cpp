#include "core/runtime.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/fatal.hpp"

namespace fw::runtime {
namespace {

// Idle workers sleep on one condition variable. They do not spin first: a
// spinning worker holds the CPU on which the thread it has just answered
// (woken on the waker's CPU) would run, so the answer arrived later, not
// sooner.
class Pool {
 public:
  void spawn(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    const bool taken_by_idle = idle_ >= queue_.size();
    lock.unlock();
    // Woken after the unlock, so the worker does not wake only to wait for
    // the mutex this thread still holds.
    if (taken_by_idle) ready_.notify_one();
    else start_worker();
  }

 private:
  void start_worker() {
    try {
      std::thread([this] { work(); }).detach();
    } catch (const std::system_error& e) {
      fatal(std::string("unable to start a task runtime worker: ") + e.what());
    }
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run(task);
      task = nullptr;  // what the task holds is released outside the lock
      lock.lock();
    }
  }

  // No task is meant to throw; one that does would end in std::terminate
  // with no word of why, so its text goes out through fatal.
  static void run(const std::function<void()>& task) {
    try {
      task();
    } catch (const std::exception& e) {
      fatal(std::string("a background task failed: ") + e.what());
    } catch (...) {
      fatal("a background task failed with an exception that is not a std::exception");
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;  // workers waiting for a task, or about to
};

Pool& pool() {
  // Never destroyed: workers may still run while the process ends.
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void spawn(std::function<void()> task) { pool().spawn(std::move(task)); }

}  // namespace fw::runtime
