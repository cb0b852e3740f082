#include "gtk/gtk_window.hpp"

#include <string_view>

#include "core/channel_message.hpp"
#include "core/origin.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/main_loop.hpp"
#include "gtk/scripts.hpp"

namespace fw::gtk {
namespace {

constexpr const char* kHandlerName = "fwipc";

std::string page_url(std::string_view configured) {
  if (configured.find("://") != std::string_view::npos) return std::string(configured);
  std::string url(kAppOrigin);
  if (configured.empty() || configured.front() != '/') url.push_back('/');
  url.append(configured);
  return url;
}

}  // namespace

Result<std::unique_ptr<GtkWindowBackend>> GtkWindowBackend::create(GtkBackend& backend,
                                                                   const WindowConfig& config,
                                                                   const WebviewHost& host) {
  std::unique_ptr<GtkWindowBackend> self(new GtkWindowBackend());
  self->label_ = config.label;
  self->host_ = host;

  self->content_.reset(webkit_user_content_manager_new());
  WebKitUserContentManager* ucm = self->content_.get();
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, kBridgeWorld))
    return make_error("cannot register the command channel's message handler");
  g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(on_script_message), self.get());
  for (const UserScriptPtr& script : backend.user_scripts()) webkit_user_content_manager_add_script(ucm, script.get());

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), FALSE);

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  self->window_ = GTK_WIDGET(window);
  self->webview_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend.web_context(),
                                                "user-content-manager", ucm, "settings", settings.get(),
                                                nullptr));
  g_signal_connect(self->webview_, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  // Without the framework's drop handling the page gets drops as any page
  // does, and nothing is granted.
  if (config.drag_drop_enabled)
    g_signal_connect(self->webview_, "drag-data-received", G_CALLBACK(on_drag_data_received), self.get());
  g_signal_connect(self->webview_, "load-changed", G_CALLBACK(on_load_changed), self.get());

  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focus);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->webview_));
  gtk_widget_show(GTK_WIDGET(self->webview_));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());

  webkit_web_view_load_uri(self->webview_, page_url(config.url).c_str());
  if (config.visible) gtk_widget_show(self->window_);
  return self;
}

GtkWindowBackend::~GtkWindowBackend() {
  GtkWidget* window = window_;
  disconnect_all();
  if (window) gtk_widget_destroy(window);
}

void GtkWindowBackend::disconnect_all() {
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  if (webview_) g_signal_handlers_disconnect_by_data(webview_, this);
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  window_ = nullptr;
  webview_ = nullptr;
}

void GtkWindowBackend::show() {
  if (window_) gtk_widget_show(window_);
}

void GtkWindowBackend::maximize() {
  if (window_) gtk_window_maximize(GTK_WINDOW(window_));
}

void GtkWindowBackend::set_focus() {
  if (!window_) return;
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(webview_));
}

void GtkWindowBackend::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWindowBackend*>(data);
  // GTK is destroying the window: nothing of it may reach this object again,
  // and the destructor has nothing left to destroy.
  self->disconnect_all();
  // The core drops this object in on_destroyed; nothing may touch `self` after.
  std::string label = self->label_;
  auto on_destroyed = self->host_.on_destroyed;
  if (on_destroyed) on_destroyed(label);
}

namespace {

// Replies that the message was not taken, so the bridge rejects the call.
gboolean refuse_message(WebKitScriptMessageReply* reply, const char* reason) {
  webkit_script_message_reply_return_error_message(reply, reason);
  return TRUE;
}

// The page's pending reply: the reply and the script context it answers in.
// It is sent, and both references dropped, on the main thread, whichever
// thread answers the call.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}

  void send(const ChannelReply& answer) {
    if (!reply_) return;
    if (answer.answered) {
      GObjectPtr<JSCValue> v(jsc_value_new_string(js_.get(), answer.text.c_str()));
      webkit_script_message_reply_return_value(reply_.get(), v.get());
    } else {
      webkit_script_message_reply_return_error_message(reply_.get(), answer.text.c_str());
    }
    reply_.reset();
    js_.reset();
  }

 private:
  ScriptReplyPtr reply_;
  GObjectPtr<JSCContext> js_;
};

}  // namespace

gboolean GtkWindowBackend::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                             WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<GtkWindowBackend*>(data);
  // Every message gets exactly one reply, so no call of the page waits forever.
  if (!self->webview_) return refuse_message(reply, "the window is closing");
  if (!jsc_value_is_string(value)) return refuse_message(reply, "the message is not a text");
  if (!self->host_.on_message) return refuse_message(reply, "the window takes no calls");
  // The bridge runs in the top frame only, so the view's URI is the sender's.
  const char* uri = webkit_web_view_get_uri(self->webview_);

  // As bytes, so a NUL in the text cannot cut it short.
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
  gsize size = 0;
  const char* text = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));

  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  self->host_.on_message(self->label_, uri ? uri : "", std::string_view(text ? text : "", size),
                         [pending](ChannelReply answer) {
                           if (g_main_context_is_owner(g_main_context_default())) {
                             pending->send(answer);
                             return;
                           }
                           post_to_main_loop([pending, answer = std::move(answer)] { pending->send(answer); });
                         });
  return TRUE;
}

void GtkWindowBackend::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A committed load replaced the page: what the old page held goes with it.
  auto* self = static_cast<GtkWindowBackend*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && self->host_.on_page_ended) self->host_.on_page_ended(self->label_);
}

gboolean GtkWindowBackend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  // The window never leaves the application's origin; the policy keeps
  // frames of other origins out as well. That includes about:blank: the
  // decision does not tell the main frame from a frame, and the main frame
  // must never lose the page. A frame keeps its first, empty document.
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri && is_app_origin_uri(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void GtkWindowBackend::on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data,
                                             guint, guint, gpointer p) {
  auto* self = static_cast<GtkWindowBackend*>(p);
  if (!self->host_.on_drop || !data) return;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return;
  std::vector<std::string> paths;
  for (gchar** u = uris.get(); *u; ++u) {
    if (GCharPtr path{g_filename_from_uri(*u, nullptr, nullptr)}) paths.emplace_back(path.get());
  }
  if (!paths.empty()) self->host_.on_drop(self->label_, paths);
}

}  // namespace fw::gtk
