/*
 * Makes the shell plugin: a Plugin with only its name set, to "shell".
 */
#include "plugins/shell/plugin.hpp"

namespace fw::shell {

Plugin shell_plugin() {
  Plugin plugin;
  plugin.name = "shell";
  return plugin;
}

}  // namespace fw::shell
