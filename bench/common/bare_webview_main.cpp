// The floor the window benchmarks measure the shell against: a bare GTK 3 +
// WebKitGTK program with one window and one web view, its page served from a
// folder on disk through a custom scheme (bench://localhost/). Written against
// the plain C API, as the smallest such program would be.
//   --serve DIR      the folder to serve (index.html is the page)
//   --probe PROGRAM  once the window and web view exist and the loop runs,
//                    start PROGRAM from an idle callback, as the shell starts
//                    its local API server from the setup hook
//   --show-after MS  keep the window hidden for MS milliseconds, as the shell
//                    keeps its main window before the delayed first display
//   --channel        a script-message handler with reply, and a page-world
//                    window.__DESKTOP_INTERNALS__.invoke that posts to it;
//                    "app_version" is answered with "2.0.0"
#include <gtk/gtk.h>
#include <spawn.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern char** environ;

namespace {

constexpr const char* kScheme = "bench";
constexpr const char* kHandler = "bench";

std::string served_folder;
const char* probe_program = nullptr;

const char* mime_type_of(std::string_view path) {
  auto ends = [&](std::string_view ext) {
    return path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext;
  };
  if (ends(".html")) return "text/html";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".json")) return "application/json";
  return "application/octet-stream";
}

void fail(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  if (path.find("..") != std::string::npos) return fail(request);
  const std::string file = served_folder + path;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return fail(request);
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), mime_type_of(path));
  g_object_unref(stream);
}

gboolean show_window(gpointer window) {
  gtk_widget_show(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

void reap(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

gboolean start_probe(gpointer) {
  pid_t pid;
  char* argv[] = {const_cast<char*>(probe_program), nullptr};
  if (posix_spawn(&pid, probe_program, nullptr, nullptr, argv, environ) == 0)
    g_child_watch_add(pid, reap, nullptr);
  else
    std::fprintf(stderr, "bare: cannot start %s\n", probe_program);
  return G_SOURCE_REMOVE;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* command = jsc_value_object_get_property(message, "cmd");
  gchar* name = jsc_value_to_string(command);
  if (std::strcmp(name, "app_version") == 0) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "2.0.0");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  } else {
    std::string text = std::string("Command ") + name + " not found";
    webkit_script_message_reply_return_error_message(reply, text.c_str());
  }
  g_free(name);
  g_object_unref(command);
  return TRUE;
}

constexpr const char* kInvokeScript =
    "window.__DESKTOP_INTERNALS__ = Object.freeze({ invoke: (cmd, args) =>"
    " window.webkit.messageHandlers.bench.postMessage({ cmd, args: args === undefined ? {} : args }) });";

void add_channel(WebKitUserContentManager* ucm) {
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler, nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bench", G_CALLBACK(on_message), nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(kInvokeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
}

}  // namespace

int main(int argc, char** argv) {
  bool channel = false;
  int show_after_ms = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serve") == 0 && i + 1 < argc) {
      served_folder = argv[++i];
    } else if (std::strcmp(argv[i], "--probe") == 0 && i + 1 < argc) {
      probe_program = argv[++i];
    } else if (std::strcmp(argv[i], "--show-after") == 0 && i + 1 < argc) {
      show_after_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--channel") == 0) {
      channel = true;
    } else {
      std::fprintf(stderr, "usage: %s --serve DIR [--probe PROGRAM] [--show-after MS] [--channel]\n", argv[0]);
      return 2;
    }
  }
  if (served_folder.empty()) {
    std::fprintf(stderr, "bare: --serve DIR is required\n");
    return 2;
  }
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  if (channel) add_channel(ucm);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  g_object_unref(ucm);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_widget_show(view);
  if (show_after_ms < 0) {
    gtk_widget_show(window);
  } else {
    g_timeout_add(static_cast<guint>(show_after_ms), show_window, window);
  }

  // The first thing the loop runs, as the shell's window creation and setup hook are.
  if (probe_program) g_idle_add_full(G_PRIORITY_HIGH, start_probe, nullptr, nullptr);
  gtk_main();
  return 0;
}
