// The local API server: started once at setup beside the executable, its
// output and end written to sidecar.log, killed when exit is requested.
#pragma once

#include "core/app.hpp"
#include "plugins/shell/command.hpp"
#include "plugins/shell/spawn.hpp"
#include "server/log_file.hpp"

namespace kova_lib::server {

// Main thread, from the setup hook: builds the server's command and starts
// the supervising task; returns at once.
void start_sidecar(fw::AppHandle app);

// The supervising task: spawns the server, stores its child in SidecarHandle
// and logs its events until the child and its output have ended.
void supervise_sidecar(fw::AppHandle app, fw::shell::Command command);

// Main thread, on the exit request: takes the child out of SidecarHandle and
// kills it. Does not wait for the process to end.
void stop_sidecar(const fw::AppHandle& app);

// Writes one event line per event until every sender is gone.
void log_events(fw::shell::EventReceiver& events, LogFile& log);

}  // namespace kova_lib::server
