// The application: builder, handle, windows, plugins and the run loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend.hpp"
#include "core/context.hpp"
#include "core/events.hpp"
#include "core/file_dialog.hpp"
#include "core/ipc.hpp"
#include "core/result.hpp"
#include "core/state.hpp"
#include "core/tray.hpp"

namespace fw {

class AppInner;  // the running application's shared core, private to app.cpp
class AppHandle;

// A reference to a window by label. Operations may be called from any thread:
// each is queued to the event loop and carried out in order.
class Window {
 public:
  const std::string& label() const { return label_; }
  Result<void> show() const;
  Result<void> maximize() const;
  Result<void> set_focus() const;

 private:
  friend class AppHandle;
  Window(std::shared_ptr<AppInner> app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}
  Result<void> post(void (WindowBackend::*op)()) const;

  std::shared_ptr<AppInner> app_;
  std::string label_;
};

struct PluginCall {
  const AppHandle& app;
  std::string_view command;  // the part after "plugin:NAME|"
  std::vector<const acl::ScopeRecord*> scopes;
};

// One command of a plugin: its name after "plugin:NAME|", matched whole and
// byte for byte, and what runs for a call that passed the access check.
struct PluginCommand {
  std::string name;
  std::function<void(const PluginCall&, Invoke call)> run;
};

struct Plugin {
  std::string name;
  // Runs once while the application is built, on the main thread; the one
  // place where a plugin registers its state.
  std::function<void(const AppHandle&, const Json& config)> setup;
  std::vector<PluginCommand> commands;
  // The page of the window `window_label` is gone (it reloaded or went to
  // another page, or its window closed): what the plugin holds for it goes.
  std::function<void(const AppHandle&, const std::string& window_label)> page_ended;
};

// Runs the plugin's command that `pc.command` names; a name it does not have
// is rejected with "unknown command {} of plugin {}".
void run_plugin_command(const Plugin& plugin, const PluginCall& pc, Invoke call);

using TrayMenuHandler = std::function<void(const AppHandle&, const std::string& menu_id)>;
using TrayIconHandler = std::function<void(const AppHandle&, const TrayEvent&)>;

// A cloneable reference to the running application.
class AppHandle {
 public:
  template <class T>
  T* try_state() const {
    return managed_state().try_get<T>();
  }

  std::optional<Window> get_window(std::string_view label) const;

  // Any thread: asks the loop to exit with `code` (an exit request is raised).
  void exit(int code) const;

  // Main thread: shows the one notification-area icon. The handlers get the
  // application with each event; the icon holds no handle of its own.
  Result<void> create_tray(TraySpec spec, TrayMenuHandler on_menu, TrayIconHandler on_icon) const;

  // Main thread: opens the address with the program the desktop registers
  // for it. An address that holds a NUL is refused, never handed over cut.
  Result<void> open_url(const std::string& url) const;

  // Main thread: the platform's file chooser; `done` runs from the loop.
  void show_file_dialog(const FileDialogRequest& request, FileDialogDone done) const;

  const Context& context() const;
  const Json& plugin_config(std::string_view plugin) const;
  // Plugins' own shared state, by type (same rules as managed state: it is
  // registered in a plugin's setup and frozen once the application is built).
  StateRegistry& plugin_state() const;

 private:
  friend class App;
  friend class AppInner;
  explicit AppHandle(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}
  const StateRegistry& managed_state() const;

  std::shared_ptr<AppInner> inner_;
};

// The application's command handler: true when it took the call (and answers
// it), false to leave it untouched for the framework's refusal.
using CommandHandler = std::function<bool(const AppHandle&, Invoke& call)>;
using SetupHook = std::function<Result<void>(const AppHandle&)>;
using RunCallback = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
 public:
  AppHandle handle() const { return AppHandle(inner_); }

  // Runs the event loop on this thread until an exit request ends it, then
  // ends the process with the loop's exit code.
  [[noreturn]] void run(RunCallback callback);

  // The same run, but the process goes on: gives back the exit code once the
  // loop has ended and the backend has shut down.
  int run_to_end(RunCallback callback);

 private:
  friend class Builder;
  explicit App(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<AppInner> inner_;
};

class Builder {
 public:
  static Builder default_builder();

  template <class T>
  Builder& manage(T value) {
    state_.manage<T>(std::move(value));
    return *this;
  }
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // Initialises `backend`, runs every plugin's setup, then freezes the state.
  Result<App> build(Context context, std::unique_ptr<Backend> backend);

 private:
  Builder() = default;
  StateRegistry state_;
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
};

}  // namespace fw
