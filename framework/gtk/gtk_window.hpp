// One top-level GTK window holding one WebKit web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/backend.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {

class GtkBackend;

class GtkWindowBackend final : public WindowBackend {
 public:
  static Result<std::unique_ptr<GtkWindowBackend>> create(GtkBackend& backend, const WindowConfig& config,
                                                          const WebviewHost& host);
  ~GtkWindowBackend() override;

  void show() override;
  void maximize() override;
  void set_focus() override;

  const std::string& label() const { return label_; }

 private:
  GtkWindowBackend() = default;
  // Every handler of this window holds `this`; each goes before the object does.
  void disconnect_all();
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data,
                                    guint, guint, gpointer self);

  std::string label_;
  WebviewHost host_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* window_ = nullptr;       // owned by GTK; null once destroyed
  WebKitWebView* webview_ = nullptr;  // child of window_; null once destroyed
};

}  // namespace fw::gtk
