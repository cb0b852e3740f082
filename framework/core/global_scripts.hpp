// The framework's global script API scripts, compiled in from framework/js:
// core, dialog, fs, notification, shell, updater. The context carries them;
// the backend adds them to every page it loads, in this order.
#pragma once

#include <span>
#include <string_view>

namespace fw {

std::span<const std::string_view> global_api_scripts();

}  // namespace fw
