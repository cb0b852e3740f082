// The notification-area icon as the application describes it, and the events
// the platform reports for it. Platform-free.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace fw {

struct MenuEntry {
  enum class Kind { Item, Separator } kind = Kind::Item;
  std::string id;
  std::string text;
  bool enabled = true;

  static MenuEntry item(std::string id, std::string text) {
    return MenuEntry{Kind::Item, std::move(id), std::move(text), true};
  }
  static MenuEntry separator() { return MenuEntry{Kind::Separator, {}, {}, true}; }
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind = Kind::Click;
  MouseButton button = MouseButton::Left;   // click and double click only
  ButtonState state = ButtonState::Up;      // click only
  double x = 0, y = 0;                      // pointer position on the screen
  int rect_x = 0, rect_y = 0, rect_width = 0, rect_height = 0;  // the icon on the screen
  std::string id;                           // the icon's identifier
};

// The icon's configured appearance.
struct TrayConfig {
  std::string id = "main";
  std::string title;
  std::string tooltip;
  bool icon_as_template = false;
  bool menu_on_left_click = true;
};

// The icon as it is shown: its settings, its image and its menu.
struct TraySpec {
  TrayConfig config;
  Image image{};
  std::vector<MenuEntry> menu;
};

// What the platform reports of the icon, on the main thread.
struct TrayCallbacks {
  std::function<void(const std::string& menu_id)> on_menu;
  std::function<void(const TrayEvent&)> on_icon;
};

}  // namespace fw
