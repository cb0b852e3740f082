#include "plugins/notification/plugin.hpp"

namespace fw::notification {

fw::Plugin notification_plugin() {
  fw::Plugin plugin;
  plugin.name = "notification";
  plugin.invoke = [](const PluginCall& pc, Invoke call) {
    call.resolver.reject("unknown command " + std::string(pc.command) + " of plugin notification");
  };
  return plugin;
}

}  // namespace fw::notification
