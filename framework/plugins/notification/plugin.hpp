// The notification plugin.
#pragma once

#include "core/app.hpp"

namespace fw::notification {

fw::Plugin notification_plugin();

}  // namespace fw::notification
