// The file plugin. Of its commands (permissions.json lists them all) it
// carries out the writing ones: open, write, write_file and write_text_file.
// Every path is checked against the call's scopes and the paths granted during
// the run (core/granted_paths.hpp) before anything is opened.
#pragma once

#include "core/app.hpp"

namespace fw::fs {

fw::Plugin fs_plugin();

}  // namespace fw::fs
