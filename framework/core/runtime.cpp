#include "core/runtime.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/fatal.hpp"

namespace fw::runtime {
namespace {

class Pool {
 public:
  void spawn(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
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
      ready_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::size_t idle_ = 0;
};

Pool& pool() {
  // Never destroyed: workers may still run while the process ends.
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void spawn(std::function<void()> task) { pool().spawn(std::move(task)); }

}  // namespace fw::runtime
