// The asynchronous task runtime: background work that must not hold up the
// event loop. Made on first use. A task may block (a child's output, an HTTP
// exchange that never answers), so a task never waits for a free worker: an
// idle worker takes it, or a new one is started.
#pragma once

#include <functional>

namespace fw::runtime {

// Runs `task` on a worker thread and returns at once. Nobody joins the task;
// it runs to its end or until the process ends.
void spawn(std::function<void()> task);

}  // namespace fw::runtime
