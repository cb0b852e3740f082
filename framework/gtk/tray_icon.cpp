/*
 * Builds a GTK status icon and its popup menu from a TraySpec, and turns the icon's button events
 * and the menu's activations into TrayCallbacks calls. create checks the image, builds the menu
 * items, then the icon, and connects every handler with the TrayIcon itself as user data. The
 * destructor disconnects the icon's handlers before menu_ destroys the menu. Presses and releases
 * both go through report_click, which fills a TrayEvent with the pointer position and the icon's
 * geometry; a release may then pop up the menu.
 */
#include "gtk/tray_icon.hpp"

#include "gtk/pixbuf.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the XEmbed system-tray icon that
// reports real button presses and releases; keep the warnings to this file.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fw::gtk {
namespace {
constexpr const char* kItemIdKey = "fw-menu-id";
}

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec spec, TrayCallbacks callbacks) {
  // Null pixels or a zero width or height are refused before any widget is made.
  if (!spec.image.rgba || spec.image.width == 0 || spec.image.height == 0)
    return make_error("the notification-area icon has no image");
  std::unique_ptr<TrayIcon> self(new TrayIcon());
  self->spec_ = std::move(spec);
  self->callbacks_ = std::move(callbacks);

  self->menu_ = own_widget(gtk_menu_new());
  for (const MenuEntry& entry : self->spec_.menu) {
    GtkWidget* item = entry.kind == MenuEntry::Kind::Separator
                          ? gtk_separator_menu_item_new()
                          : gtk_menu_item_new_with_label(entry.text.c_str());
    if (!item) return make_error("cannot create a menu item");
    if (entry.kind == MenuEntry::Kind::Item) {
      // The id is copied with g_strdup and freed with g_free when the item is destroyed;
      // on_item_activate reads it back under the same key. Separators get no id and no handler.
      g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
      gtk_widget_set_sensitive(item, entry.enabled);
      g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), self.get());
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(self->menu_.get()), item);
    gtk_widget_show(item);
  }

  auto pixbuf = pixbuf_of(self->spec_.image);
  if (!pixbuf) return make_error("cannot make the notification-area image");
  self->icon_.reset(gtk_status_icon_new_from_pixbuf(pixbuf.get()));
  if (!self->icon_) return make_error("cannot create the notification-area icon");
  GtkStatusIcon* icon = self->icon_.get();
  // No gtk_status_icon_set_name: the icon is already realized here, and
  // renaming it unrealizes and re-creates its window, so the tray would be
  // asked to embed a second icon. The identifier travels in the events.
  gtk_status_icon_set_title(icon, self->spec_.config.title.c_str());
  gtk_status_icon_set_tooltip_text(icon, self->spec_.config.tooltip.c_str());
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button_press), self.get());
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button_release), self.get());
  gtk_status_icon_set_visible(icon, TRUE);
  return self;
}

TrayIcon::~TrayIcon() {
  if (icon_) {
    // Disconnecting first means no button handler can reach this object while it is being
    // destroyed; hiding takes the icon out of the tray.
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    gtk_status_icon_set_visible(icon_.get(), FALSE);
  }
  // menu_ then destroys the menu with its items, whose handlers point here.
}

void TrayIcon::report_click(const GdkEventButton* event, ButtonState state, TrayEvent::Kind kind) {
  if (!callbacks_.on_icon) return;
  TrayEvent e;
  e.kind = kind;
  // Button 1 is Left, 3 is Right, and every other number, such as 2 or a side button 8, is
  // reported as Middle.
  e.button = event->button == 1 ? MouseButton::Left : event->button == 3 ? MouseButton::Right : MouseButton::Middle;
  e.state = state;
  e.x = event->x_root;
  e.y = event->y_root;
  GdkRectangle area{};
  // When the geometry is unknown, the rect fields keep TrayEvent's defaults.
  if (gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr)) {
    e.rect_x = area.x;
    e.rect_y = area.y;
    e.rect_width = area.width;
    e.rect_height = area.height;
  }
  e.id = spec_.config.id;
  callbacks_.on_icon(e);
}

gboolean TrayIcon::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer p) {
  auto* self = static_cast<TrayIcon*>(p);
  // GDK sends a plain press for each click and a GDK_2BUTTON_PRESS after the second, so a double
  // click gives Click, Click, DoubleClick downs; triple-press events are not reported.
  if (event->type == GDK_2BUTTON_PRESS)
    self->report_click(event, ButtonState::Down, TrayEvent::Kind::DoubleClick);
  else if (event->type == GDK_BUTTON_PRESS)
    self->report_click(event, ButtonState::Down, TrayEvent::Kind::Click);
  // TRUE stops any further handling of the event.
  return TRUE;
}

gboolean TrayIcon::on_button_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer p) {
  auto* self = static_cast<TrayIcon*>(p);
  self->report_click(event, ButtonState::Up, TrayEvent::Kind::Click);
  // Button 3 always opens the menu, button 1 only with menu_on_left_click, and any other button
  // never.
  bool opens = event->button == 3 || (event->button == 1 && self->spec_.config.menu_on_left_click);
  if (opens && self->menu_) {
    // The icon is the data for gtk_status_icon_position_menu, which places the menu beside it; the
    // button and time tie the popup to this release.
    gtk_menu_popup(GTK_MENU(self->menu_.get()), nullptr, nullptr, gtk_status_icon_position_menu, icon, event->button,
                   event->time);
  }
  return TRUE;
}

void TrayIcon::on_item_activate(GtkMenuItem* item, gpointer p) {
  auto* self = static_cast<TrayIcon*>(p);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id && self->callbacks_.on_menu) self->callbacks_.on_menu(id);
}

}  // namespace fw::gtk
