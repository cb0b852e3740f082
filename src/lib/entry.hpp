// Process entry and application assembly.
#pragma once

#include "core/app.hpp"

namespace kova_lib {

// Called by the platform's start-up code; hands app_main to the runtime start.
int entry_point(int argc, char** argv);

// Calls run and nothing else.
void app_main();

// Assembles, builds and runs the application. Does not return.
[[noreturn]] void run();

// The run-event callback: stops the local API server when exit is requested.
void on_run_event(const fw::AppHandle& app, const fw::RunEvent& event);

}  // namespace kova_lib
