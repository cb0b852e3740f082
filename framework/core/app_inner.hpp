// The application's shared core, behind every AppHandle. Include core/app.hpp, not this.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/backend.hpp"
#include "core/state.hpp"

namespace fw {

// The shared core behind every AppHandle; enable_shared_from_this lets its methods make handles
// and post tasks that keep it alive.
class AppInner : public std::enable_shared_from_this<AppInner> {
 public:
  StateRegistry state;
  StateRegistry plugin_state;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  Context context;
  std::unique_ptr<Backend> backend;
  RunCallback callback;

  // Main thread only.
  std::map<std::string, std::unique_ptr<WindowBackend>, std::less<>> windows;
  // Empty until an exit request goes through; then it holds the code the run gives back.
  std::optional<int> exit_code;

  void route(Invoke call, bool local);
  void end_page(const std::string& window_label);
  void request_exit(std::optional<int> code);
  void emit(const RunEvent& event);
  bool post_to_window(const std::string& label, void (WindowBackend::*op)());
};

}  // namespace fw
