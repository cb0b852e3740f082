// The notification-area icon: an X11 system-tray icon (XEmbed), which reports
// the button presses and releases the click semantics need.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "core/result.hpp"
#include "core/tray.hpp"

namespace fw::gtk {

class TrayIcon {
 public:
  static Result<std::unique_ptr<TrayIcon>> create(TraySpec spec);
  ~TrayIcon();

 private:
  TrayIcon() = default;
  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_item_activate(GtkMenuItem* item, gpointer self);
  void report_click(const GdkEventButton* event, ButtonState state, TrayEvent::Kind kind);

  TraySpec spec_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace fw::gtk
