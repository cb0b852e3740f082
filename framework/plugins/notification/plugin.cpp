#include "plugins/notification/plugin.hpp"

namespace fw::notification {

fw::Plugin notification_plugin() { return fw::Plugin{"notification", {}, {}}; }

}  // namespace fw::notification
