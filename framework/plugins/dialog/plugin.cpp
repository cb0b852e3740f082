#include "plugins/dialog/plugin.hpp"

namespace fw::dialog {

fw::Plugin dialog_plugin() { return fw::Plugin{"dialog", {}, {}}; }

}  // namespace fw::dialog
