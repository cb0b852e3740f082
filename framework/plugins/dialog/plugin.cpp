/*
 * Registers the dialog plugin's open and save commands. Each parses the page's options, shows the
 * app's file chooser and, once the user answers, grants the picked paths and resolves the call
 * with the answer. Bad options reject the call before any chooser appears. setup stores the
 * GrantedPaths object that grant looks up later.
 */
#include "plugins/dialog/plugin.hpp"

#include "core/granted_paths.hpp"
#include "plugins/dialog/dialog_options.hpp"

namespace fw::dialog {
namespace {

void grant(const AppHandle& app, const std::optional<std::vector<std::string>>& picked,
           GrantedPaths::Reach reach) {
  GrantedPaths* granted = app.plugin_state().try_get<GrantedPaths>();
  // A cancel, or an app without GrantedPaths, grants nothing; the call is still resolved.
  if (!granted || !picked) return;
  for (const auto& path : *picked) granted->allow(path, reach);
}

const Json& options_arg(const Invoke& call) {
  // A missing options argument reads as null, which the parsers take as all defaults; it is static
  // so the returned reference stays valid.
  static const Json none;
  auto found = find_arg(call, "options");
  return found ? **found : none;
}

void open_chooser(const PluginCall& pc, Invoke call) {
  auto request = parse_open_options(options_arg(call));
  if (!request)
    return call.resolver.reject(invalid_args_message("options", call.command, request.error().message));
  bool multiple = request->dialog.multiple;
  // Only a folder pick with recursive set grants a folder's contents; files, or folders without
  // recursive, are granted as exact paths.
  auto reach = request->dialog.kind == ChooserKind::OpenFolders && request->recursive ? GrantedPaths::Reach::Recursive
                                                                                      : GrantedPaths::Reach::Exact;
  // The grant outlives this call: the chooser answers later, from the loop.
  pc.app.show_file_dialog(request->dialog, [app = pc.app, resolver = call.resolver, multiple,
                                            reach](std::optional<std::vector<std::string>> picked) {
    grant(app, picked, reach);
    resolver.resolve(open_answer(picked, multiple));
  });
}

void save_chooser(const PluginCall& pc, Invoke call) {
  auto request = parse_save_options(options_arg(call));
  if (!request)
    return call.resolver.reject(invalid_args_message("options", call.command, request.error().message));
  pc.app.show_file_dialog(*request, [app = pc.app, resolver = call.resolver](
                                        std::optional<std::vector<std::string>> picked) {
    grant(app, picked, GrantedPaths::Reach::Exact);
    resolver.resolve(save_answer(picked));
  });
}

}  // namespace

fw::Plugin dialog_plugin() {
  fw::Plugin plugin;
  plugin.name = "dialog";
  // The GrantedPaths object is created at setup, so it exists before any chooser answers.
  plugin.setup = [](const AppHandle& app, const Json&) { app.plugin_state().manage(GrantedPaths{}); };
  plugin.commands = {{"open", open_chooser}, {"save", save_chooser}};
  return plugin;
}

}  // namespace fw::dialog
