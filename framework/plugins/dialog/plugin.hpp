// The dialog plugin: the open (files or folders) and save choosers. Each pick
// is added to the paths granted for the run (core/granted_paths.hpp), so the
// file plugin may write it wherever it lies. Its message boxes are declared in
// permissions.json and never granted, so no code here serves them.
#pragma once

#include "core/app.hpp"
#include "plugins/dialog/file_dialog.hpp"

namespace fw::dialog {

// With the platform's native chooser.
fw::Plugin dialog_plugin();

// With another presenter (tests).
fw::Plugin dialog_plugin_with(FileDialogPresenter presenter);

}  // namespace fw::dialog
