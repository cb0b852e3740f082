/*
 * Runs jobs on one long-lived thread that starts lazily on the first call. A caller pushes a
 * wrapper onto the shared queue under its mutex, wakes the thread and blocks on a future until the
 * wrapper has run. The thread takes jobs one at a time in push order and runs each with the lock
 * released, so new jobs can be queued meanwhile.
 */
#include "plugins/shell/spawner_thread.hpp"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace fw::shell {
namespace {

struct JobQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;

  void serve() {
    // The application's signal handling stays with its own threads.
    sigset_t all;
    sigfillset(&all);
    // With every signal blocked on this thread, the process delivers none of them here.
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(mutex);
    for (;;) {
      ready.wait(lock, [this] { return !jobs.empty(); });
      auto job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }
};

JobQueue* start_spawner_thread() {
  // Never destroyed: the thread serves until the process ends.
  auto* queue = new JobQueue;
  try {
    std::thread([queue] { queue->serve(); }).detach();
  } catch (const std::system_error&) {
    delete queue;
    return nullptr;
  }
  return queue;
}

}  // namespace

Result<void> run_on_spawner_thread(const std::function<void()>& job) {
  static JobQueue* const queue = start_spawner_thread();
  if (!queue) return make_error("cannot start the thread that spawns child processes");
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  {
    std::lock_guard lock(queue->mutex);
    // The references stay valid because the caller waits on finished below until this wrapper has
    // run.
    queue->jobs.push_back([&job, &done] {
      job();
      done.set_value();
    });
  }
  queue->ready.notify_one();
  finished.wait();
  return {};
}

}  // namespace fw::shell
