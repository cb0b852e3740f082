/*
 * Ties the built application together. Builder::build moves its pieces into a shared AppInner,
 * initialises the backend, runs each plugin's setup and then freezes both state registries.
 * App::run_to_end runs the backend loop, whose first task, start, creates the configured windows,
 * runs the setup hook and emits Ready. Web view messages come back through weak-pointer callbacks
 * into receive, which refuses foreign origins and passes calls to route, where a "plugin:" command
 * must pass the access check before the named plugin's command runs. Window and exit requests from
 * other threads are posted to the loop, which owns windows and exit_code.
 */
#include "core/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/fatal.hpp"
#include "core/granted_paths.hpp"
#include "core/origin.hpp"

namespace fw {
namespace {

// A command whose name begins with this goes through the access check and a plugin; any other name
// goes to the application's handler.
constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

// Behind every handle, window reference and the App itself. The settings are
// fixed once the builder has made it; `windows` and `exit_code` belong to the
// main thread.
class AppInner : public std::enable_shared_from_this<AppInner> {
 public:
  StateRegistry state;
  // Filled only by plugin setups during build, then frozen; take_drop looks GrantedPaths up here.
  StateRegistry plugin_state;
  std::vector<Plugin> plugins;
  // Gets every command without the plugin prefix; when it is empty, all such calls are refused.
  CommandHandler handler;
  SetupHook setup;
  Context context;
  std::unique_ptr<Backend> backend;
  // Set by run_to_end before the loop starts; emit does nothing while it is empty.
  RunCallback callback;

  // Keyed by window label; window_destroyed erases entries, and the last removal raises an exit
  // request.
  std::map<std::string, std::unique_ptr<WindowBackend>, std::less<>> windows;
  // Set once, when an exit request goes through; later requests are ignored, and run_to_end
  // returns it, or 0 when it was never set.
  std::optional<int> exit_code;

  AppHandle handle() { return AppHandle(shared_from_this()); }
  void start();
  void create_windows();
  void receive(const std::string& label, std::string_view page_uri, std::string_view text,
               std::function<void(ChannelReply)> reply);
  void route(Invoke call);
  void take_drop(const std::string& label, const std::vector<std::string>& paths);
  void end_page(const std::string& window_label);
  void window_destroyed(const std::string& label);
  void request_exit(std::optional<int> code);
  void emit(const RunEvent& event);
  const WindowConfig* window_config(std::string_view label) const;
  bool post_to_window(const std::string& label, void (WindowBackend::*op)());
};

// ---- Window ----

Result<void> Window::post(void (WindowBackend::*op)()) const {
  // Fails only when the backend refuses the task; a window that is gone by the time the task runs
  // is skipped without an error.
  if (!app_->post_to_window(label_, op)) return make_error("the event loop has ended");
  return {};
}
Result<void> Window::show() const { return post(&WindowBackend::show); }
Result<void> Window::maximize() const { return post(&WindowBackend::maximize); }
Result<void> Window::set_focus() const { return post(&WindowBackend::set_focus); }

// ---- Plugin commands ----

void run_plugin_command(const Plugin& plugin, const PluginCall& pc, Invoke call) {
  // The first command whose name equals pc.command exactly takes the call and must answer it.
  for (const PluginCommand& command : plugin.commands) {
    if (command.name == pc.command) {
      command.run(pc, std::move(call));
      return;
    }
  }
  call.resolver.reject("unknown command " + std::string(pc.command) + " of plugin " + plugin.name);
}

// ---- AppHandle ----

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  // Windows come from the configuration and live until destroyed; the label
  // list is read on the main thread, so look it up in the configuration.
  if (const WindowConfig* config = inner_->window_config(label)) return Window(inner_, config->label);
  return std::nullopt;
}

void AppHandle::exit(int code) const {
  auto inner = inner_;
  // If the loop no longer takes tasks, nothing would ever act on the request, so stdio is flushed
  // and the process ends at once, without static destructors.
  if (!inner->backend->post([inner, code] { inner->request_exit(code); })) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
}

Result<void> AppHandle::create_tray(TraySpec spec, TrayMenuHandler on_menu, TrayIconHandler on_icon) const {
  // The backend holds the icon, and the application holds the backend: the
  // callbacks hold the application weakly, so that is no cycle. Tray events
  // also reach the run-event callback, before the icon's handlers.
  std::weak_ptr<AppInner> weak = inner_;
  TrayCallbacks callbacks;
  // The menu id goes first to the run-event callback as a MenuEvent, then to the given handler;
  // once the application is gone, both are skipped.
  callbacks.on_menu = [weak, on_menu = std::move(on_menu)](const std::string& id) {
    auto app = weak.lock();
    if (!app) return;
    app->emit(run_event::MenuEvent{id});
    if (on_menu) on_menu(app->handle(), id);
  };
  callbacks.on_icon = [weak, on_icon = std::move(on_icon)](const TrayEvent& event) {
    auto app = weak.lock();
    if (!app) return;
    app->emit(run_event::TrayIconEvent{event});
    if (on_icon) on_icon(app->handle(), event);
  };
  return inner_->backend->create_tray(std::move(spec), std::move(callbacks));
}

Result<void> AppHandle::open_url(const std::string& url) const {
  // The platform takes a C string, which would end at a NUL.
  if (url.find('\0') != std::string::npos) return make_error("the address holds a NUL character");
  return inner_->backend->open_url(url);
}

void AppHandle::show_file_dialog(const FileDialogRequest& request, FileDialogDone done) const {
  inner_->backend->show_file_dialog(request, std::move(done));
}

const Context& AppHandle::context() const { return inner_->context; }

const Json& AppHandle::plugin_config(std::string_view plugin) const {
  // A plugin with no configuration section gets this function-static null value, so the returned
  // reference stays valid.
  static const Json null_config;
  const Json& all = inner_->context.config.plugins;
  auto it = all.find(plugin);
  return it == all.end() ? null_config : *it;
}

StateRegistry& AppHandle::plugin_state() const { return inner_->plugin_state; }

const StateRegistry& AppHandle::managed_state() const { return inner_->state; }

// ---- AppInner ----

const WindowConfig* AppInner::window_config(std::string_view label) const {
  // Only windows marked for creation count, so a configured but uncreated label gives null to
  // get_window and take_drop.
  for (const auto& w : context.config.windows)
    if (w.label == label && w.create) return &w;
  return nullptr;
}

bool AppInner::post_to_window(const std::string& label, void (WindowBackend::*op)()) {
  auto self = shared_from_this();
  // The task holds a strong reference so the application outlives it, and looks the label up when
  // it runs, because the window may have been destroyed in between.
  return backend->post([self, label, op] {
    if (auto it = self->windows.find(label); it != self->windows.end()) (it->second.get()->*op)();
  });
}

void AppInner::emit(const RunEvent& event) {
  if (callback) callback(handle(), event);
}

void AppInner::request_exit(std::optional<int> code) {
  if (exit_code) return;  // already leaving
  // Shared with the event's API, so a run-event handler can set it to cancel this exit; the exit
  // then waits for a later request.
  auto prevented = std::make_shared<bool>(false);
  emit(run_event::ExitRequested{code, ExitRequestApi(prevented)});
  if (*prevented) return;
  // A request with no code, such as the one raised when the last window closes, exits with 0.
  exit_code = code.value_or(0);
  backend->quit_loop();
}

void AppInner::receive(const std::string& label, std::string_view page_uri, std::string_view text,
                       std::function<void(ChannelReply)> reply) {
  // Only the application's own content reaches the commands; a page of any
  // other origin gets a refusal and nothing runs.
  if (!is_app_origin_uri(page_uri)) {
    reply(ChannelReply{false, "the command channel serves only the application's own pages"});
    return;
  }
  // Only a message that open_channel_call turns into a call reaches route.
  if (auto call = open_channel_call(text, label, std::move(reply))) route(std::move(*call));
}

void AppInner::route(Invoke call) {
  std::string_view name = call.command;
  if (name.substr(0, kPluginPrefix.size()) == kPluginPrefix) {
    acl::Caller caller{call.window_label, call.window_label};
    // The check comes before the plugin lookup, so a refused call gets the check's refusal text
    // even when the plugin does not exist.
    auto grants = context.authority.check(name, caller);
    if (!grants) {
      call.resolver.reject(grants.error().message);
      return;
    }
    std::string_view rest = name.substr(kPluginPrefix.size());
    // Example: "plugin:fs|read" gives plugin "fs" and command "read"; with no '|', the whole rest
    // is the plugin name and the command is empty.
    std::size_t bar = rest.find('|');
    std::string_view plugin_name = rest.substr(0, bar);
    std::string_view command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    for (const auto& plugin : plugins) {
      if (plugin.name == plugin_name) {
        AppHandle app = handle();
        PluginCall pc{app, command, context.authority.scopes_for(*grants, plugin_name)};
        run_plugin_command(plugin, pc, std::move(call));
        return;
      }
    }
    call.resolver.reject("plugin " + std::string(plugin_name) + " not found");
    return;
  }
  // Application commands need no permission: the access list holds none.
  if (handler && handler(handle(), call)) return;
  call.resolver.reject("Command " + call.command + " not found");
}

void AppInner::take_drop(const std::string& label, const std::vector<std::string>& paths) {
  const WindowConfig* config = window_config(label);
  // A drop on an unknown or uncreated window, or on one with drag and drop off, is ignored
  // entirely: no path is granted and no event is emitted.
  if (!config || !config->drag_drop_enabled) return;
  // A dropped file or folder (with its contents) may be written for the run.
  if (auto* granted = plugin_state.try_get<GrantedPaths>())
    for (const auto& path : paths) granted->allow(path, GrantedPaths::Reach::Recursive);
  emit(run_event::WebviewEvent{label, paths});
}

void AppInner::end_page(const std::string& window_label) {
  AppHandle app = handle();
  for (auto& plugin : plugins)
    if (plugin.page_ended) plugin.page_ended(app, window_label);
}

void AppInner::window_destroyed(const std::string& label) {
  // Plugins release what they hold for the page before the window's backend is erased.
  end_page(label);
  windows.erase(label);
  emit(run_event::WindowEvent{label, run_event::WindowEvent::Kind::Destroyed});
  // The last window closing raises an exit request with no code, which the run-event callback may
  // still prevent.
  if (windows.empty()) request_exit(std::nullopt);
}

void AppInner::create_windows() {
  // The backend, owned by the application, keeps these callbacks, so they hold it weakly; a
  // message that arrives after it has ended gets a refusal rather than no answer.
  std::weak_ptr<AppInner> weak = shared_from_this();
  WebviewHost host;
  host.on_message = [weak](const std::string& label, std::string_view page_uri, std::string_view text,
                           std::function<void(ChannelReply)> reply) {
    if (auto app = weak.lock()) app->receive(label, page_uri, text, std::move(reply));
    else reply(ChannelReply{false, "the application has ended"});
  };
  host.on_drop = [weak](const std::string& label, const std::vector<std::string>& paths) {
    if (auto app = weak.lock()) app->take_drop(label, paths);
  };
  host.on_page_ended = [weak](const std::string& label) {
    if (auto app = weak.lock()) app->end_page(label);
  };
  host.on_destroyed = [weak](const std::string& label) {
    if (auto app = weak.lock()) app->window_destroyed(label);
  };
  for (const auto& wc : context.config.windows) {
    if (!wc.create) continue;
    auto window = backend->create_window(wc, host);
    // Any window that cannot be created ends the process through fatal.
    if (!window) fatal("failed to create window \"" + wc.label + "\": " + window.error().message);
    windows.emplace(wc.label, std::move(*window));
  }
}

void AppInner::start() {
  // Windows exist before the setup hook runs, so the hook can reach them through get_window; Ready
  // follows both.
  create_windows();
  if (setup) {
    if (auto r = setup(handle()); !r) fatal("Failed to setup app: " + r.error().message);
  }
  emit(run_event::Ready{});
}

// ---- Builder ----

Builder Builder::default_builder() { return Builder(); }

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<App> Builder::build(Context context, std::unique_ptr<Backend> backend) {
  if (!backend) return make_error("no platform backend");
  auto inner = std::make_shared<AppInner>();
  inner->state = std::move(state_);
  inner->plugins = std::move(plugins_);
  inner->handler = std::move(handler_);
  inner->setup = std::move(setup_);
  inner->context = std::move(context);
  inner->backend = std::move(backend);
  // When backend initialisation fails, its error is returned and no plugin setup runs.
  if (auto r = inner->backend->init(inner->context); !r) return r.take_error();
  AppHandle app = inner->handle();
  // Plugin setups run in registration order, after the backend is initialised and before the
  // registries freeze, each with its own configuration section.
  for (const auto& plugin : inner->plugins)
    if (plugin.setup) plugin.setup(app, app.plugin_config(plugin.name));
  // From here on other threads may look state up; nothing registers any more.
  inner->state.freeze();
  inner->plugin_state.freeze();
  return App(std::move(inner));
}

// ---- App ----

int App::run_to_end(RunCallback callback) {
  // A strong reference held across the loop, so the application cannot end while it runs.
  auto inner = inner_;
  inner->callback = std::move(callback);
  inner->backend->run_loop([inner] { inner->start(); });
  // run_loop returns once quit_loop ends it; Exit is emitted before the backend shuts down.
  inner->emit(run_event::Exit{});
  inner->backend->shutdown();
  return inner->exit_code.value_or(0);
}

void App::run(RunCallback callback) {
  int code = run_to_end(std::move(callback));
  std::fflush(nullptr);
  // Worker threads may still be running tasks; end without static destructors.
  std::_Exit(code);
}

}  // namespace fw
