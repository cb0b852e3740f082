// The file choosers on GTK (Backend::show_file_dialog).
#pragma once

#include "core/file_dialog.hpp"

namespace fw::gtk {

// Main thread; returns at once and calls `done` from the event loop once the
// user answers.
void show_file_dialog(const FileDialogRequest& request, FileDialogDone done);

}  // namespace fw::gtk
