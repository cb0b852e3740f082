#include "core/runtime.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/fatal.hpp"

namespace fw::runtime {
namespace {

class Pool {
 public:
  void spawn(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.fetch_add(1, std::memory_order_release);
    if (idle_ >= queue_.size()) {  // enough idle workers for every queued task
      ready_.notify_one();
      return;
    }
    lock.unlock();
    start_worker();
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
      if (queue_.empty()) {
        // A task that follows soon after the last one is taken without a
        // sleep and a wake-up, which cost more than the task itself.
        lock.unlock();
        for (int i = 0; i < kSpins && queued_.load(std::memory_order_acquire) == 0; ++i) relax();
        lock.lock();
        ready_.wait(lock, [this] { return !queue_.empty(); });
      }
      --idle_;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1, std::memory_order_relaxed);
      lock.unlock();
      run(task);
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

  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }

  static constexpr int kSpins = 4000;  // some tens of microseconds

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
  std::atomic<std::size_t> queued_{0};
};

Pool& pool() {
  // Never destroyed: workers may still run while the process ends.
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void spawn(std::function<void()> task) { pool().spawn(std::move(task)); }

}  // namespace fw::runtime
