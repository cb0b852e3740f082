// The plugin's own thread for starting children. It lives as long as the
// process: on Linux a child's parent-death signal follows the thread that
// forked it, so forking on a thread that might end (a task worker, a caller's
// short-lived thread) would kill the child with that thread.
#pragma once

#include <functional>

#include "core/result.hpp"

namespace fw::shell {

// Runs `job` on the spawning thread and waits until it has run. Fails only
// when that thread cannot be started.
Result<void> run_on_spawner_thread(const std::function<void()>& job);

}  // namespace fw::shell
