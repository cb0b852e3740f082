// Run events delivered to the application's run-event callback on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/tray.hpp"

namespace fw {

// Handed with an exit request; calling prevent_exit() keeps the loop running.
class ExitRequestApi {
 public:
  explicit ExitRequestApi(std::shared_ptr<bool> prevented) : prevented_(std::move(prevented)) {}
  void prevent_exit() const { *prevented_ = true; }

 private:
  std::shared_ptr<bool> prevented_;
};

// Only what the platform's loop reports is delivered: it has no notion of a
// suspended application coming back, nor a point where a batch of events is
// done, so no event stands for those.
namespace run_event {
struct ExitRequested {
  std::optional<int> code;  // none when the last window was closed
  ExitRequestApi api;
};
struct Exit {};
struct WindowEvent {
  std::string label;
  enum class Kind { Destroyed } kind;
};
// Files and folders the user dropped on a window's web view, where the
// window takes drops (its drag_drop_enabled setting).
struct WebviewEvent {
  std::string label;
  std::vector<std::string> dropped_paths;
};
struct Ready {};
struct MenuEvent {
  std::string id;
};
struct TrayIconEvent {
  TrayEvent event;
};
}  // namespace run_event

using RunEvent = std::variant<run_event::ExitRequested, run_event::Exit, run_event::WindowEvent,
                              run_event::WebviewEvent, run_event::Ready, run_event::MenuEvent,
                              run_event::TrayIconEvent>;

}  // namespace fw
