// The fs plugin.
#pragma once

#include "core/app.hpp"

namespace fw::fs {

fw::Plugin fs_plugin();

}  // namespace fw::fs
