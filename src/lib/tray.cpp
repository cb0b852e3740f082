/*
 * Defines the notification-area icon: its menu, how menu ids and icon clicks map to TrayAction
 * values, and the handlers that carry them out. build_tray takes the tray settings and icon from
 * the app context and registers the two handlers. Each event goes through a pure mapping function
 * and then to perform, which acts on the app.
 */
#include "lib/tray.hpp"

#include "lib/setup.hpp"

namespace kova_lib {
namespace {

void bring_main_window_forward(const fw::AppHandle& app) {
  auto window = app.get_window(kMainWindowLabel);
  if (!window) return;
  // No restore, maximise or move: show and focus only, each failure ignored.
  (void)window->show();
  (void)window->set_focus();
}

void perform(const fw::AppHandle& app, TrayAction action) {
  switch (action) {
    case TrayAction::ShowWindow:
      bring_main_window_forward(app);
      break;
    case TrayAction::Quit:
      app.exit(0);
      break;
    case TrayAction::None:
      break;
  }
}

}  // namespace

std::vector<fw::MenuEntry> tray_menu() {
  return {
      fw::MenuEntry::item("show", "Show KOVA"),
      fw::MenuEntry::item("dashboard", "Dashboard"),
      fw::MenuEntry::item("new_sale", "New Sale"),
      fw::MenuEntry::separator(),
      fw::MenuEntry::item("quit", "Quit"),
  };
}

// Only "show" and "quit" act. "dashboard" and "new_sale", like any unknown id, map to None and do
// nothing.
TrayAction tray_menu_action(std::string_view menu_id) {
  if (menu_id == "show") return TrayAction::ShowWindow;
  if (menu_id == "quit") return TrayAction::Quit;
  return TrayAction::None;
}

TrayAction tray_icon_action(const fw::TrayEvent& event) {
  // Only a left-button click shows the window; any other event kind or button, a right click for
  // one, gives None.
  bool left_click = event.kind == fw::TrayEvent::Kind::Click && event.button == fw::MouseButton::Left;
  return left_click ? TrayAction::ShowWindow : TrayAction::None;
}

fw::Result<void> build_tray(const fw::AppHandle& app) {
  fw::TraySpec spec;
  // A configured tray replaces the whole default config; without one, only the title is set, to
  // "KOVA".
  if (const auto& configured = app.context().config.tray) {
    spec.config = *configured;
  } else {
    spec.config.title = "KOVA";
  }
  // Without an icon in the context, spec.image keeps its default.
  if (app.context().tray_icon) spec.image = *app.context().tray_icon;
  spec.menu = tray_menu();
  // The framework hands the handlers the application with every event, so
  // they capture nothing.
  return app.create_tray(std::move(spec), on_tray_menu_event, on_tray_icon_event);
}

void on_tray_menu_event(const fw::AppHandle& app, std::string_view menu_id) {
  perform(app, tray_menu_action(menu_id));
}

void on_tray_icon_event(const fw::AppHandle& app, const fw::TrayEvent& event) {
  perform(app, tray_icon_action(event));
}

}  // namespace kova_lib
