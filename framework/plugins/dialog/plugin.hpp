// The dialog plugin.
#pragma once

#include "core/app.hpp"

namespace fw::dialog {

fw::Plugin dialog_plugin();

}  // namespace fw::dialog
