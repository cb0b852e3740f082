/*
 * Registers the notification plugin by its name alone, setting nothing else.
 */
#include "plugins/notification/plugin.hpp"

namespace fw::notification {

fw::Plugin notification_plugin() {
  fw::Plugin plugin;
  plugin.name = "notification";
  return plugin;
}

}  // namespace fw::notification
