// The GTK 3 + WebKitGTK platform backend.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/asset_serving.hpp"
#include "core/backend.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {

class TrayIcon;

class GtkBackend final : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  Result<void> init(const Context& context) override;
  Result<std::unique_ptr<WindowBackend>> create_window(const WindowConfig& config,
                                                       const WebviewHost& host) override;
  Result<void> create_tray(TraySpec spec, TrayCallbacks callbacks) override;
  void show_file_dialog(const FileDialogRequest& request, FileDialogDone done) override;
  Result<void> open_url(const std::string& url) override;
  bool post(std::function<void()> task) override;
  void run_loop(std::function<void()> on_started) override;
  void quit_loop() override;
  void shutdown() override;

  WebKitWebContext* web_context() const { return web_context_.get(); }
  const Context& context() const { return *context_; }
  // The scripts every page gets, made once for the run and shared by every
  // window: the bridge in its own world, then the global API scripts.
  const std::vector<UserScriptPtr>& user_scripts() const { return user_scripts_; }

 private:
  static void serve_app_scheme(WebKitURISchemeRequest* request, gpointer self);

  const Context* context_ = nullptr;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<const AssetServer> assets_;  // null without an asset provider
  std::vector<UserScriptPtr> user_scripts_;
  std::unique_ptr<TrayIcon> tray_;
  std::atomic<bool> accepting_{true};
};

}  // namespace fw::gtk
