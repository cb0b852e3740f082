#include "plugins/fs/plugin.hpp"

namespace fw::fs {

fw::Plugin fs_plugin() { return fw::Plugin{"fs", {}, {}}; }

}  // namespace fw::fs
