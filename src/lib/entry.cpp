/*
 * Assembles the application. run registers the sidecar handle, the plugins, the command dispatcher
 * and the setup hook on a builder. It then builds the generated context on its own large-stack
 * thread, and builds and runs the app with the GTK backend. on_run_event stops the sidecar when
 * exit is requested.
 */
#include "lib/entry.hpp"

#include <optional>
#include <utility>

#include "core/fatal.hpp"
#include "gtk/platform.hpp"
#include "lib/app_context.hpp"
#include "lib/commands.hpp"
#include "lib/context_thread.hpp"
#include "lib/plugins.hpp"
#include "lib/setup.hpp"
#include "server/sidecar_handle.hpp"
#include "server/supervisor.hpp"

namespace kova_lib {

int entry_point(int argc, char** argv) {
  // The command line is not read; C++ needs no runtime start beyond main.
  (void)argc;
  (void)argv;
  app_main();
  return 0;
}

void app_main() { run(); }

void run() {
  auto builder = fw::Builder::default_builder();
  builder.manage(server::SidecarHandle{});
  for (auto& plugin : registered_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(dispatch_command);
  builder.setup(setup_app);

  fw::AssetTable assets = kova_asset_table();
  std::optional<fw::Context> context;
  // assets is captured by copy and context by reference. The call joins the thread, so context is
  // filled once it returns successfully; a start failure is fatal just below, before *context is
  // read.
  auto started = run_on_context_thread([&context, assets] { context.emplace(build_app_context(assets)); });
  if (!started) fw::fatal("unable to create thread with 8MiB stack: " + started.error().message);

  auto app = builder.build(std::move(*context), fw::gtk::make_backend());
  if (!app) fw::fatal("error while building the application: " + app.error().message);
  app->run(on_run_event);
}

void on_run_event(const fw::AppHandle& app, const fw::RunEvent& event) {
  if (std::holds_alternative<fw::run_event::ExitRequested>(event)) server::stop_sidecar(app);
}

}  // namespace kova_lib
