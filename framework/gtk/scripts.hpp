// Script texts compiled into the framework (generated from framework/js and
// framework/gtk/bridge.js at build time).
#pragma once

#include <span>
#include <string_view>

namespace fw::gtk {

// The relay that runs in the framework's own script world.
std::string_view bridge_script();

}  // namespace fw::gtk

namespace fw {

// The six global script API scripts: core, dialog, fs, notification, shell, updater.
std::span<const std::string_view> global_api_scripts();

}  // namespace fw
