/*
 * Wraps the task in a heap-allocated std::function that a GLib idle source runs once on the main
 * loop, then deletes through free_posted.
 */
#include "gtk/main_loop.hpp"

namespace fw::gtk {
namespace {

gboolean run_posted(gpointer p) {
  (*static_cast<std::function<void()>*>(p))();
  return G_SOURCE_REMOVE;
}
void free_posted(gpointer p) { delete static_cast<std::function<void()>*>(p); }

}  // namespace

void post_to_main_loop(std::function<void()> task, int priority) {
  g_idle_add_full(priority, run_posted, new std::function<void()>(std::move(task)), free_posted);
}

}  // namespace fw::gtk
