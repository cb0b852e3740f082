// The notification-area icon's menu and handlers.
#pragma once

#include <string_view>
#include <vector>

#include "core/app.hpp"

namespace kova_lib {

// The menu, top to bottom.
std::vector<fw::MenuEntry> tray_menu();

// What a menu identifier asks for; identifiers match whole and case-sensitively.
enum class TrayAction { None, ShowWindow, Quit };
TrayAction tray_menu_action(std::string_view menu_id);
// Only a click of the left button brings the window forward.
TrayAction tray_icon_action(const fw::TrayEvent& event);

// Creates the one icon with its menu and handlers; the framework's error on failure.
fw::Result<void> build_tray(const fw::AppHandle& app);

void on_tray_menu_event(const fw::AppHandle& app, std::string_view menu_id);
void on_tray_icon_event(const fw::AppHandle& app, const fw::TrayEvent& event);

}  // namespace kova_lib
