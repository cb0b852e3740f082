// The platform's file choosers as the framework asks for them: a request, and
// an answer with the picked paths or nothing when the user cancelled. The
// backend shows them (Backend::show_file_dialog); the dialog plugin asks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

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

// Local paths, absolute; nothing when the user cancelled. Called on the main
// thread, from the event loop, once the user has answered.
using FileDialogDone = std::function<void(std::optional<std::vector<std::string>> picked)>;

}  // namespace fw
