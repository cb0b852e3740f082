/*
 * Builds the list of framework plugins the application registers, each from its own plugin's
 * factory, in the order the builder receives them.
 */
#include "lib/plugins.hpp"

#include "plugins/dialog/plugin.hpp"
#include "plugins/fs/plugin.hpp"
#include "plugins/notification/plugin.hpp"
#include "plugins/shell/plugin.hpp"
#include "plugins/updater/plugin.hpp"

namespace kova_lib {

std::vector<fw::Plugin> registered_plugins() {
  std::vector<fw::Plugin> plugins;
  plugins.push_back(fw::shell::shell_plugin());
  plugins.push_back(fw::fs::fs_plugin());
  plugins.push_back(fw::dialog::dialog_plugin());
  plugins.push_back(fw::notification::notification_plugin());
  // The updater is the only plugin that comes from a default Builder.
  plugins.push_back(fw::updater::Builder().build());
  return plugins;
}

}  // namespace kova_lib
