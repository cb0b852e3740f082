// The platform seam. The core drives one Backend, which the application hands
// to the builder (the GTK backend in the program, a fake in tests). Every
// method is called on the main thread unless it says otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_message.hpp"
#include "core/context.hpp"
#include "core/file_dialog.hpp"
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

// What a window's web view reports to the application; `label` names the window.
struct WebviewHost {
  // A text the page posted on the command channel, from the page at
  // `page_uri`. `reply` runs exactly once, from whichever thread answers.
  std::function<void(const std::string& label, std::string_view page_uri, std::string_view text,
                     std::function<void(ChannelReply)> reply)>
      on_message;
  // Paths the user dropped on the window; only a window whose configuration
  // takes drops reports them.
  std::function<void(const std::string& label, const std::vector<std::string>& paths)> on_drop;
  // The window's page is gone: a load replaced it (reload, navigation).
  std::function<void(const std::string& label)> on_page_ended;
  // The window was destroyed by the user or the system.
  std::function<void(const std::string& label)> on_destroyed;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Before anything else; `context` outlives the backend.
  virtual Result<void> init(const Context& context) = 0;
  virtual Result<std::unique_ptr<WindowBackend>> create_window(const WindowConfig& config,
                                                               const WebviewHost& host) = 0;
  virtual Result<void> create_tray(TraySpec spec, TrayCallbacks callbacks) = 0;

  // Shows the platform's file chooser and returns at once; `done` runs from
  // the event loop once the user has answered.
  virtual void show_file_dialog(const FileDialogRequest& request, FileDialogDone done) = 0;

  // Hands `url` (which holds no NUL) as one argument to the program that the
  // desktop registers for it, and waits until that program has been started
  // or refused, never for the program itself.
  virtual Result<void> open_url(const std::string& url) = 0;

  // Any thread. Queues `task` to run on the main thread, after everything
  // queued before it. False when the loop no longer takes work.
  virtual bool post(std::function<void()> task) = 0;

  // Runs the event loop; `on_started` runs first thing inside it.
  virtual void run_loop(std::function<void()> on_started) = 0;
  virtual void quit_loop() = 0;
  // Releases windows and the loop's resources after run_loop returned.
  virtual void shutdown() = 0;
};

}  // namespace fw
