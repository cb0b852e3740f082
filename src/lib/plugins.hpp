// The framework plugins the application registers, in registration order.
#pragma once

#include <vector>

#include "core/app.hpp"

namespace kova_lib {

// "shell", "fs", "dialog", "notification", "updater", each made by its plain
// initialiser (the updater from its builder with every setting at its default).
std::vector<fw::Plugin> registered_plugins();

}  // namespace kova_lib
