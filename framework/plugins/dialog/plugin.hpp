// The dialog plugin: the open (files or folders) and save choosers, which the
// backend shows. Each pick is added to the paths granted for the run
// (core/granted_paths.hpp), so the file plugin may write it wherever it lies.
// Its message boxes are declared in permissions.json and never granted, so no
// code here serves them.
#pragma once

#include "core/app.hpp"

namespace fw::dialog {

fw::Plugin dialog_plugin();

}  // namespace fw::dialog
