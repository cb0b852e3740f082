/*
 * Runs one piece of work on a raw pthread with a chosen stack size, which std::thread cannot set.
 * The work is boxed on the heap and passed through pthread_create's void pointer. thread_main
 * takes ownership of it, names the thread and runs it, and the caller joins before returning.
 */
#include "lib/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/errno_text.hpp"

namespace kova_lib {
namespace {

void* thread_main(void* p) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(p));
  // Linux limits thread names to 15 characters; "gen-app-context" is exactly 15.
  pthread_setname_np(pthread_self(), kContextThreadName);
  (*work)();
  return nullptr;
}

fw::Error system_error(int code) { return fw::make_error(fw::errno_text(code)); }

}  // namespace

fw::Result<void> run_on_context_thread(std::function<void()> work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return system_error(rc);
  // Destroys the attributes on every return path, including the failures below.
  std::unique_ptr<pthread_attr_t, int (*)(pthread_attr_t*)> guard(&attr, pthread_attr_destroy);
  if (int rc = pthread_attr_setstacksize(&attr, kContextThreadStackBytes); rc != 0) return system_error(rc);

  auto* boxed = new std::function<void()>(std::move(work));
  pthread_t thread;
  if (int rc = pthread_create(&thread, &attr, thread_main, boxed); rc != 0) {
    // Ownership stays here only when creation fails, so the box is deleted here instead of in
    // thread_main.
    delete boxed;
    return system_error(rc);
  }
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace kova_lib
