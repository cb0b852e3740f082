/*
 * Makes one WebKit web context for the run, with per-user data and cache folders, serves the app
 * scheme from the asset server, and builds the user scripts that each window from create_window
 * adds to its page. init must run first: it stores the context and makes web_context_, assets_ and
 * user_scripts_, which serve_app_scheme and the windows read. post hands tasks to the GLib main
 * loop until quit_loop clears the atomic accepting_ flag, after which tasks are refused.
 */
#include "gtk/gtk_backend.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>

#include "core/asset_serving.hpp"
#include "core/origin.hpp"
#include "gtk/file_dialog.hpp"
#include "gtk/gtk_window.hpp"
#include "gtk/main_loop.hpp"
#include "gtk/pixbuf.hpp"
#include "gtk/platform.hpp"
#include "gtk/scripts.hpp"
#include "gtk/tray_icon.hpp"

namespace fw::gtk {
namespace {

// Per-user folders for the web view's storage, kept between runs.
std::string user_folder(const char* base, const std::string& identifier) {
  // Base "/data" with identifier "app" gives "/data/app"; the text is copied into the string
  // before g_free.
  GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
  return path.get();
}

constexpr const char* const kAppPages[] = {"app://localhost/*", nullptr};

// A named world keeps the script apart from the page's own globals, while null puts it in the
// page's main world.
UserScriptPtr page_start_script(const std::string& source, const char* world) {
  return UserScriptPtr(world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                                kAppPages, nullptr)
                             : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAppPages,
                                                      nullptr));
}

// The global API scripts go to the engine as one script: the page then runs
// one injected script where it ran one per plugin, in the same order. Each
// text ends its own statements, so none can run into the next.
std::string joined_scripts(const std::vector<std::string_view>& scripts) {
  std::string joined;
  for (std::string_view script : scripts) {
    joined.append(script);
    // {"a()", "b()"} gives "a()\n;\nb()\n;\n". The newline ends a trailing line comment before the
    // ";" so the semicolon can close a statement left open.
    joined.append("\n;\n");
  }
  return joined;
}

void refuse_request(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

GtkBackend::GtkBackend() = default;
GtkBackend::~GtkBackend() = default;

Result<void> GtkBackend::init(const Context& context) {
  context_ = &context;
  // Without a display this stops before any WebKit object is made.
  if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");

  // An empty identifier falls back to "app", so storage never lands in the bare user data or cache
  // folder.
  std::string identifier = context.config.identifier.empty() ? "app" : context.config.identifier;
  std::string data_dir = user_folder(g_get_user_data_dir(), identifier);
  std::string cache_dir = user_folder(g_get_user_cache_dir(), identifier);
  GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                   "base-cache-directory", cache_dir.c_str(), nullptr)));
  web_context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string scheme(kAppScheme);
  // `this` is the scheme handler's data, so serve_app_scheme reaches assets_ through it.
  webkit_web_context_register_uri_scheme(web_context_.get(), scheme.c_str(), serve_app_scheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // With no asset provider, assets_ stays null and serve_app_scheme refuses every request.
  if (context.assets) assets_ = std::make_unique<const AssetServer>(*context.assets, context.config.security.csp);
  user_scripts_.push_back(page_start_script(std::string(bridge_script()), kBridgeWorld));
  // With no global API scripts, only the bridge script is added.
  if (!context.init_scripts.empty())
    user_scripts_.push_back(page_start_script(joined_scripts(context.init_scripts), nullptr));

  if (context.default_window_icon.rgba) {
    // If the icon cannot be converted, the default icon is simply left unset.
    if (auto icon = pixbuf_of(context.default_window_icon)) gtk_window_set_default_icon(icon.get());
  }
  return {};
}

Result<std::unique_ptr<WindowBackend>> GtkBackend::create_window(const WindowConfig& config,
                                                                 const WebviewHost& host) {
  auto window = GtkWindowBackend::create(*this, config, host);
  if (!window) return window.take_error();
  return std::unique_ptr<WindowBackend>(std::move(*window));
}

Result<void> GtkBackend::create_tray(TraySpec spec, TrayCallbacks callbacks) {
  // One tray icon per backend: a second call fails and leaves the first in place.
  if (tray_) return make_error("the notification-area icon already exists");
  auto icon = TrayIcon::create(std::move(spec), std::move(callbacks));
  if (!icon) return icon.take_error();
  tray_ = std::move(*icon);
  return {};
}

void GtkBackend::show_file_dialog(const FileDialogRequest& request, FileDialogDone done) {
  gtk::show_file_dialog(request, std::move(done));
}

Result<void> GtkBackend::open_url(const std::string& url) {
  // GIO finds the x-scheme-handler entry of the desktop's mimeapps.list and
  // starts its program with the address as a single argv entry.
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) return {};
  GErrorPtr error(raw);
  // A failure that leaves no GError still returns a message.
  return make_error(error ? error->message : "cannot open the address");
}

bool GtkBackend::post(std::function<void()> task) {
  // After quit_loop the task is dropped, and false tells the caller it will never run.
  if (!accepting_.load()) return false;
  // One priority for every posted task keeps them in the order they came.
  post_to_main_loop(std::move(task));
  return true;
}

void GtkBackend::run_loop(std::function<void()> on_started) {
  // G_PRIORITY_HIGH puts on_started ahead of pending sources of lower priority once gtk_main
  // starts.
  post_to_main_loop(std::move(on_started), G_PRIORITY_HIGH);
  gtk_main();
}

void GtkBackend::quit_loop() {
  // The flag is cleared before the loop quits, so no task is accepted that the ending loop would
  // not run.
  accepting_.store(false);
  gtk_main_quit();
}

void GtkBackend::shutdown() { tray_.reset(); }

void GtkBackend::serve_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only app-origin URIs are served, and only when an asset server exists; everything else answers
  // not found.
  if (!uri || !is_app_origin_uri(uri) || !self->assets_) return refuse_request(request);
  auto served = self->assets_->serve(app_uri_path(uri));
  if (!served) return refuse_request(request);
  // The body moves to the heap, and GBytes wraps it without copying. The vector is deleted when
  // the last reference goes, which may be after this returns.
  auto* body = new std::vector<std::uint8_t>(std::move(served->body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), served->mime_type.c_str());
  // Content-Type is set both on the response and in the headers; the CSP, when the asset server
  // gives one, travels only in the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->mime_type.c_str());
  if (served->csp) soup_message_headers_append(headers, "Content-Security-Policy", served->csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::unique_ptr<Backend> make_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace fw::gtk
