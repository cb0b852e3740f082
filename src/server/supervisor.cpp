/*
 * Runs the sidecar server's lifecycle. start_sidecar resolves the command and moves supervision
 * onto a runtime task. That task spawns the child, stores its handle in the SidecarHandle state
 * under its mutex, and copies every event into the log file. stop_sidecar takes the handle out
 * under the same mutex and kills the child, so a stop that runs before the store finds nothing to
 * kill. Failure to resolve or spawn is fatal; a missing log path or file ends the task without
 * logging.
 */
#include "server/supervisor.hpp"

#include <system_error>
#include <utility>

#include "core/fatal.hpp"
#include "core/runtime.hpp"
#include "server/clock.hpp"
#include "server/log_format.hpp"
#include "server/log_path.hpp"
#include "server/sidecar_handle.hpp"

namespace kova_lib::server {

void start_sidecar(fw::AppHandle app) {
  auto command = fw::shell::Command::sidecar("node-server");
  if (!command) fw::fatal("node-server sidecar not found: " + command.error().message);
  // The lambda is mutable so that its captured handle and command can be moved on into
  // supervise_sidecar.
  fw::runtime::spawn([app = std::move(app), command = std::move(*command)]() mutable {
    supervise_sidecar(std::move(app), std::move(command));
  });
}

void supervise_sidecar(fw::AppHandle app, fw::shell::Command command) {
  auto spawned = fw::shell::spawn(command);
  if (!spawned) fw::fatal("Failed to start API server: " + spawned.error().message);
  fw::shell::EventReceiver events = std::move(spawned->events);

  // Without the state the task keeps the handle until it ends; nothing kills the child.
  std::optional<fw::shell::Child> unstored;
  if (auto* state = app.try_state<SidecarHandle>()) {
    std::lock_guard lock(state->mutex);
    state->child = std::move(spawned->child);
  } else {
    unstored.emplace(std::move(spawned->child));
  }

  auto path = sidecar_log_path();
  if (!path) return;  // the server runs on unobserved
  std::error_code ignored;
  // Errors are ignored here; if the folders are still missing, the open below fails and the task
  // ends.
  std::filesystem::create_directories(path->parent_path(), ignored);
  auto log = LogFile::open_for_append(*path);
  if (!log) return;

  log->write(start_banner(now_millis()));
  // This blocks until the receiver reports no more events.
  log_events(events, *log);
}

void log_events(fw::shell::EventReceiver& events, LogFile& log) {
  while (auto event = events.recv()) log.write(event_line(now_millis(), event_text(*event)));
}

void stop_sidecar(const fw::AppHandle& app) {
  auto* state = app.try_state<SidecarHandle>();
  if (!state) return;
  std::lock_guard lock(state->mutex);
  // exchange leaves the state empty, so a second stop finds no child and does nothing.
  if (auto child = std::exchange(state->child, std::nullopt)) {
    (void)child->kill();  // a failed kill has no remedy here
  }
}

}  // namespace kova_lib::server
