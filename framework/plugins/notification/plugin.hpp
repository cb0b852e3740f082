// The notification plugin. It is registered, but the program shows no
// notification: its page commands (permissions.json) are never granted, so
// the access check refuses them, and the plugin serves none of them.
#pragma once

#include "core/app.hpp"

namespace fw::notification {

fw::Plugin notification_plugin();

}  // namespace fw::notification
