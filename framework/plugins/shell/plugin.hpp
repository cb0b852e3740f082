// The shell plugin: child processes for the application (spawn.hpp). It has
// no page commands of its own yet.
#pragma once

#include "core/app.hpp"

namespace fw::shell {

Plugin shell_plugin();

}  // namespace fw::shell
