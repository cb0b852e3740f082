#include "plugins/dialog/plugin.hpp"

#include "core/granted_paths.hpp"
#include "plugins/dialog/dialog_options.hpp"

namespace fw::dialog {
namespace {

void grant(const AppHandle& app, const std::optional<std::vector<std::string>>& picked,
           GrantedPaths::Reach reach) {
  GrantedPaths* granted = app.plugin_state().try_get<GrantedPaths>();
  if (!granted || !picked) return;
  for (const auto& path : *picked) granted->allow(path, reach);
}

const Json& options_arg(const Invoke& call) {
  static const Json none;
  auto found = find_arg(call, "options");
  return found ? **found : none;
}

}  // namespace

fw::Plugin dialog_plugin_with(FileDialogPresenter presenter) {
  fw::Plugin plugin;
  plugin.name = "dialog";
  plugin.setup = [](const AppHandle& app, const Json&) { app.plugin_state().manage(GrantedPaths{}); };
  plugin.invoke = [presenter](const PluginCall& pc, Invoke call) {
    // The grants outlive this call: the chooser answers later, from the loop.
    AppHandle app = pc.app;
    InvokeResolver resolver = call.resolver;
    if (pc.command == "open") {
      auto request = parse_open_options(options_arg(call));
      if (!request) return resolver.reject(invalid_args_message("options", call.command, request.error().message));
      bool multiple = request->dialog.multiple;
      auto reach = request->dialog.kind == ChooserKind::OpenFolders && request->recursive
                       ? GrantedPaths::Reach::Recursive
                       : GrantedPaths::Reach::Exact;
      presenter(request->dialog, [app, resolver, multiple, reach](std::optional<std::vector<std::string>> picked) {
        grant(app, picked, reach);
        resolver.resolve(open_answer(picked, multiple));
      });
    } else if (pc.command == "save") {
      auto request = parse_save_options(options_arg(call));
      if (!request) return resolver.reject(invalid_args_message("options", call.command, request.error().message));
      presenter(*request, [app, resolver](std::optional<std::vector<std::string>> picked) {
        grant(app, picked, GrantedPaths::Reach::Exact);
        resolver.resolve(save_answer(picked));
      });
    } else {
      resolver.reject("unknown command " + std::string(pc.command) + " of plugin dialog");
    }
  };
  return plugin;
}

fw::Plugin dialog_plugin() { return dialog_plugin_with(show_native_file_dialog); }

}  // namespace fw::dialog
