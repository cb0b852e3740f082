// The program as kova_lib assembles it, with the configured window relabelled
// "other" and shown at once. Setup starts the local API server (the test
// server) only: the main window's delayed display would look for "main".
#include <optional>

#include "core/fatal.hpp"
#include "gtk/platform.hpp"
#include "lib/app_context.hpp"
#include "lib/commands.hpp"
#include "lib/plugins.hpp"
#include "server/sidecar_handle.hpp"
#include "server/supervisor.hpp"

int main() {
  auto builder = fw::Builder::default_builder();
  builder.manage(kova_lib::server::SidecarHandle{});
  for (auto& plugin : kova_lib::registered_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(kova_lib::dispatch_command);
  builder.setup([](const fw::AppHandle& app) -> fw::Result<void> {
    kova_lib::server::start_sidecar(app);
    return {};
  });

  fw::Context context = kova_lib::build_app_context(kova_asset_table());
  if (context.config.windows.size() != 1) fw::fatal("the configuration should hold one window");
  context.config.windows[0].label = "other";
  context.config.windows[0].visible = true;

  auto app = builder.build(std::move(context), fw::gtk::make_backend());
  if (!app) fw::fatal("error while building the application: " + app.error().message);
  app->run([](const fw::AppHandle& handle, const fw::RunEvent& event) {
    if (std::holds_alternative<fw::run_event::ExitRequested>(event)) kova_lib::server::stop_sidecar(handle);
  });
}
