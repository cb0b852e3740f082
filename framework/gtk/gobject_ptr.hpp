// RAII holders for GLib-family references. Each releases its reference where
// it is destroyed, so a holder of a GTK or WebKit object is destroyed on the
// main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace fw::gtk {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GStrvFree {
  void operator()(gchar** v) const { g_strfreev(v); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// A widget of our own that no container holds (a menu, say): it takes the
// floating reference, and destroys the widget and drops it at the end.
struct OwnedWidgetRelease {
  void operator()(GtkWidget* w) const {
    if (!w) return;
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
};
using OwnedWidgetPtr = std::unique_ptr<GtkWidget, OwnedWidgetRelease>;
inline OwnedWidgetPtr own_widget(GtkWidget* w) {
  if (w) g_object_ref_sink(w);
  return OwnedWidgetPtr(w);
}

struct UserScriptUnref {
  void operator()(WebKitUserScript* s) const {
    if (s) webkit_user_script_unref(s);
  }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct ScriptReplyUnref {
  void operator()(WebKitScriptMessageReply* r) const {
    if (r) webkit_script_message_reply_unref(r);
  }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

}  // namespace fw::gtk
