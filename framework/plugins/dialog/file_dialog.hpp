// The file choosers of the dialog plugin, as the plugin sees them: a request,
// and an answer with the picked paths or nothing when the user cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw::dialog {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

enum class ChooserKind { OpenFiles, OpenFolders, Save };

struct FileDialogRequest {
  ChooserKind kind = ChooserKind::OpenFiles;
  bool multiple = false;  // open only
  std::string title;      // empty: the platform's own
  std::vector<FileFilter> filters;
  std::string default_path;  // a folder to start in, or a file to suggest
  bool can_create_directories = true;
};

// Local paths, absolute; nothing when the user cancelled.
using FileDialogDone = std::function<void(std::optional<std::vector<std::string>> picked)>;
using FileDialogPresenter = std::function<void(const FileDialogRequest& request, FileDialogDone done)>;

// The platform's chooser (GTK: framework/gtk/file_dialog.cpp). Main thread;
// returns at once and calls `done` from the event loop once the user answers.
void show_native_file_dialog(const FileDialogRequest& request, FileDialogDone done);

}  // namespace fw::dialog
