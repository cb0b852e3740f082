// The application: builder, handle, windows, plugins and the run loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.hpp"
#include "core/events.hpp"
#include "core/ipc.hpp"
#include "core/result.hpp"
#include "core/state.hpp"
#include "core/tray.hpp"

namespace fw {

class AppInner;
class AppHandle;

// A reference to a window by label. Operations may be called from any thread:
// each is queued to the event loop and carried out in order.
class Window {
 public:
  Window(std::shared_ptr<AppInner> app, std::string label)
      : app_(std::move(app)), label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  Result<void> show() const;
  Result<void> maximize() const;
  Result<void> set_focus() const;

 private:
  std::shared_ptr<AppInner> app_;
  std::string label_;
};

struct PluginCall {
  const AppHandle& app;
  std::string_view command;  // the part after "plugin:NAME|"
  std::vector<const acl::ScopeRecord*> scopes;
};

struct Plugin {
  std::string name;
  std::function<void(const AppHandle&, const Json& config)> setup;
  // A call that passed the access check.
  std::function<void(const PluginCall&, Invoke call)> invoke;
  // The page of the window `window_label` is gone (it reloaded or went to
  // another page, or its window closed): what the plugin holds for it goes.
  std::function<void(const AppHandle&, const std::string& window_label)> page_ended;
};

// A cloneable reference to the running application.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}

  template <class T>
  T* try_state() const;

  std::optional<Window> get_window(std::string_view label) const;

  // Any thread: asks the loop to exit with `code` (an exit request is raised).
  void exit(int code) const;

  // Main thread: shows the one notification-area icon.
  Result<void> create_tray(TraySpec spec) const;

  const Context& context() const;
  const Json& plugin_config(std::string_view plugin) const;
  // Plugins' own shared state, by type (same rules as managed state).
  StateRegistry& plugin_state() const;

  AppInner& inner() const { return *inner_; }

 private:
  std::shared_ptr<AppInner> inner_;
};

using CommandHandler = std::function<bool(Invoke& call)>;
using SetupHook = std::function<Result<void>(const AppHandle&)>;
using RunCallback = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
 public:
  explicit App(std::shared_ptr<AppInner> inner) : inner_(std::move(inner)) {}
  AppHandle handle() const { return AppHandle(inner_); }
  // Runs the event loop on this thread until an exit request ends it, then
  // ends the process with the loop's exit code.
  [[noreturn]] void run(RunCallback callback);

 private:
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
  Result<App> build(Context context);

 private:
  Builder() = default;
  StateRegistry state_;
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
};

}  // namespace fw

#include "core/app_inner.hpp"

namespace fw {
template <class T>
T* AppHandle::try_state() const {
  return inner_->state.try_get<T>();
}
}  // namespace fw
