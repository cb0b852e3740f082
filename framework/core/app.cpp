#include "core/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/fatal.hpp"
#include "core/granted_paths.hpp"

namespace fw {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

// ---- Window ----

Result<void> Window::show() const {
  if (!app_->post_to_window(label_, &WindowBackend::show)) return make_error("the event loop has ended");
  return {};
}
Result<void> Window::maximize() const {
  if (!app_->post_to_window(label_, &WindowBackend::maximize)) return make_error("the event loop has ended");
  return {};
}
Result<void> Window::set_focus() const {
  if (!app_->post_to_window(label_, &WindowBackend::set_focus)) return make_error("the event loop has ended");
  return {};
}

// ---- AppHandle ----

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  // Windows come from the configuration and live until destroyed; the label
  // list is read on the main thread, so look it up in the configuration.
  for (const auto& w : inner_->context.config.windows)
    if (w.label == label && w.create) return Window(inner_, w.label);
  return std::nullopt;
}

void AppHandle::exit(int code) const {
  auto inner = inner_;
  if (!inner->backend->post([inner, code] { inner->request_exit(code); })) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
}

Result<void> AppHandle::create_tray(TraySpec spec) const {
  // Tray events also reach the run-event callback, before the icon's handlers.
  std::weak_ptr<AppInner> weak = inner_;
  spec.on_menu = [weak, handler = std::move(spec.on_menu)](const std::string& id) {
    if (auto app = weak.lock()) app->emit(run_event::MenuEvent{id});
    if (handler) handler(id);
  };
  spec.on_icon = [weak, handler = std::move(spec.on_icon)](const TrayEvent& event) {
    if (auto app = weak.lock()) app->emit(run_event::TrayIconEvent{event});
    if (handler) handler(event);
  };
  return inner_->backend->create_tray(std::move(spec));
}

const Context& AppHandle::context() const { return inner_->context; }

const Json& AppHandle::plugin_config(std::string_view plugin) const {
  static const Json null_config;
  const Json& all = inner_->context.config.plugins;
  auto it = all.find(plugin);
  return it == all.end() ? null_config : *it;
}

StateRegistry& AppHandle::plugin_state() const { return inner_->plugin_state; }

// ---- AppInner ----

bool AppInner::post_to_window(const std::string& label, void (WindowBackend::*op)()) {
  auto self = shared_from_this();
  return backend->post([self, label, op] {
    if (auto it = self->windows.find(label); it != self->windows.end()) (it->second.get()->*op)();
  });
}

void AppInner::emit(const RunEvent& event) {
  if (callback) callback(AppHandle(shared_from_this()), event);
}

void AppInner::request_exit(std::optional<int> code) {
  if (exit_code) return;  // already leaving
  auto prevented = std::make_shared<bool>(false);
  emit(run_event::ExitRequested{code, ExitRequestApi(prevented)});
  if (*prevented) return;
  exit_code = code.value_or(0);
  backend->quit_loop();
}

void AppInner::route(Invoke call, bool local) {
  std::string_view name = call.command;
  if (name.substr(0, kPluginPrefix.size()) == kPluginPrefix) {
    acl::Caller caller{call.window_label, call.window_label, local, {}};
    auto grants = context.authority.check(name, caller);
    if (!grants) {
      call.resolver.reject(grants.error().message);
      return;
    }
    std::string_view rest = name.substr(kPluginPrefix.size());
    std::size_t bar = rest.find('|');
    std::string_view plugin_name = rest.substr(0, bar);
    std::string_view command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    for (auto& plugin : plugins) {
      if (plugin.name == plugin_name && plugin.invoke) {
        AppHandle handle(shared_from_this());
        PluginCall pc{handle, command, context.authority.scopes_for(*grants, plugin_name)};
        plugin.invoke(pc, std::move(call));
        return;
      }
    }
    call.resolver.reject("plugin " + std::string(plugin_name) + " not found");
    return;
  }
  // Application commands need no permission: the access list holds none.
  if (handler && handler(call)) return;
  call.resolver.reject("Command " + call.command + " not found");
}

void AppInner::end_page(const std::string& window_label) {
  AppHandle handle(shared_from_this());
  for (auto& plugin : plugins)
    if (plugin.page_ended) plugin.page_ended(handle, window_label);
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

Result<App> Builder::build(Context context) {
  auto inner = std::make_shared<AppInner>();
  inner->state = std::move(state_);
  inner->plugins = std::move(plugins_);
  inner->handler = std::move(handler_);
  inner->setup = std::move(setup_);
  inner->context = std::move(context);
  inner->backend = make_platform_backend();
  if (auto r = inner->backend->init(inner->context); !r) return r.take_error();
  if (inner->context.assets) inner->context.assets->setup();
  return App(std::move(inner));
}

// ---- App ----

void App::run(RunCallback callback) {
  auto inner = inner_;
  inner->callback = std::move(callback);
  inner->backend->run_loop([inner] {
    AppHandle handle(inner);
    for (auto& plugin : inner->plugins)
      if (plugin.setup) plugin.setup(handle, handle.plugin_config(plugin.name));

    std::weak_ptr<AppInner> weak = inner;
    WebviewHost host;
    host.context = &inner->context;
    host.on_invoke = [weak](Invoke call, bool local) {
      if (auto app = weak.lock()) app->route(std::move(call), local);
    };
    // A dropped file or folder (with its contents) may be written for the run.
    host.on_drop = [weak](const std::vector<std::string>& paths) {
      auto app = weak.lock();
      GrantedPaths* granted = app ? app->plugin_state.try_get<GrantedPaths>() : nullptr;
      if (!granted) return;
      for (const auto& path : paths) granted->allow(path, GrantedPaths::Reach::Recursive);
    };
    host.on_page_ended = [weak](const std::string& label) {
      if (auto app = weak.lock()) app->end_page(label);
    };
    host.on_destroyed = [weak](const std::string& label) {
      auto app = weak.lock();
      if (!app) return;
      app->end_page(label);
      app->windows.erase(label);
      app->emit(run_event::WindowEvent{label, run_event::WindowEvent::Kind::Destroyed});
      if (app->windows.empty()) app->request_exit(std::nullopt);
    };
    for (const auto& wc : inner->context.config.windows) {
      if (!wc.create) continue;
      auto window = inner->backend->create_window(wc, host);
      if (!window) fatal("failed to create window \"" + wc.label + "\": " + window.error().message);
      inner->windows.emplace(wc.label, std::move(*window));
    }
    if (inner->setup) {
      if (auto r = inner->setup(handle); !r) fatal("Failed to setup app: " + r.error().message);
    }
    inner->emit(run_event::Ready{});
  });
  inner->emit(run_event::Exit{});
  inner->backend->shutdown();
  int code = inner->exit_code.value_or(0);
  std::fflush(nullptr);
  // Worker threads may still be running tasks; end without static destructors.
  std::_Exit(code);
}

}  // namespace fw
