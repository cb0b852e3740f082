// Queuing work for the GLib main loop, the one way every part of the backend
// does it.
#pragma once

#include <glib.h>

#include <functional>

namespace fw::gtk {

// Any thread. Runs `task` on the main loop's thread; tasks of one priority
// run in the order they were queued. A task queued after the loop has ended
// never runs (nor is it freed: the process is ending).
void post_to_main_loop(std::function<void()> task, int priority = G_PRIORITY_DEFAULT);

}  // namespace fw::gtk
