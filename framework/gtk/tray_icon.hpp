// The notification-area icon: an X11 system-tray icon (XEmbed), which reports
// the button presses and releases the click semantics need.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "core/result.hpp"
#include "core/tray.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {

class TrayIcon {
 public:
  static Result<std::unique_ptr<TrayIcon>> create(TraySpec spec, TrayCallbacks callbacks);
  ~TrayIcon();

 private:
  TrayIcon() = default;
  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_item_activate(GtkMenuItem* item, gpointer self);
  void report_click(const GdkEventButton* event, ButtonState state, TrayEvent::Kind kind);

  TraySpec spec_;
  TrayCallbacks callbacks_;
  GObjectPtr<GtkStatusIcon> icon_;
  OwnedWidgetPtr menu_;
};

}  // namespace fw::gtk
