// The bridge script, compiled in from framework/gtk/bridge.js at build time.
#pragma once

#include <string_view>

namespace fw::gtk {

// The framework's own script world, where the relay runs and the command
// channel's message handler listens.
inline constexpr const char* kBridgeWorld = "fw-bridge";

// The relay that runs in the framework's own script world.
std::string_view bridge_script();

}  // namespace fw::gtk
