// The platform seam. The core drives one Backend; the GTK backend implements it.
// Every method is called on the main thread unless it says otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/context.hpp"
#include "core/ipc.hpp"
#include "core/result.hpp"
#include "core/tray.hpp"

namespace fw {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void show() = 0;
  virtual void maximize() = 0;
  virtual void set_focus() = 0;
};

// What a window's web view needs from the application.
struct WebviewHost {
  const Context* context = nullptr;
  // A call from the page, with the caller already identified by the backend.
  std::function<void(Invoke call, bool local)> on_invoke;
  // Paths the user dropped on the window.
  std::function<void(const std::vector<std::string>& paths)> on_drop;
  // The window's page is gone: a load replaced it (reload, navigation).
  std::function<void(const std::string& label)> on_page_ended;
  // The window was destroyed by the user or the system.
  std::function<void(const std::string& label)> on_destroyed;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual Result<void> init(const Context& context) = 0;
  virtual Result<std::unique_ptr<WindowBackend>> create_window(const WindowConfig& config,
                                                               const WebviewHost& host) = 0;
  virtual Result<void> create_tray(TraySpec spec) = 0;

  // Any thread. Queues `task` to run on the main thread, after everything
  // queued before it. False when the loop no longer takes work.
  virtual bool post(std::function<void()> task) = 0;

  // Runs the event loop; `on_started` runs first thing inside it.
  virtual void run_loop(std::function<void()> on_started) = 0;
  virtual void quit_loop() = 0;
  // Releases windows and the loop's resources after run_loop returned.
  virtual void shutdown() = 0;
};

// Made by the platform backend that is linked in.
std::unique_ptr<Backend> make_platform_backend();

}  // namespace fw
