// Run events delivered to the application's run-event callback on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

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

namespace run_event {
struct ExitRequested {
  std::optional<int> code;  // none when the last window was closed
  ExitRequestApi api;
};
struct Exit {};
struct WindowEvent {
  std::string label;
  enum class Kind { CloseRequested, Destroyed, Focused, Unfocused, Resized, Moved } kind;
};
struct WebviewEvent {
  std::string label;
};
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct MenuEvent {
  std::string id;
};
struct TrayIconEvent {
  TrayEvent event;
};
}  // namespace run_event

using RunEvent = std::variant<run_event::ExitRequested, run_event::Exit, run_event::WindowEvent,
                              run_event::WebviewEvent, run_event::Ready, run_event::Resumed,
                              run_event::MainEventsCleared, run_event::MenuEvent,
                              run_event::TrayIconEvent>;

}  // namespace fw
