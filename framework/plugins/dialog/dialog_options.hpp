// The dialog plugin's open and save options as the page sends them, and the
// answers it gets back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_describe.hpp"
#include "core/result.hpp"
#include "core/file_dialog.hpp"

namespace fw::dialog {

struct OpenRequest {
  FileDialogRequest dialog;
  bool recursive = false;  // a picked folder is granted with its contents
};

// open: {title, filters: [{name, extensions}], defaultPath, multiple,
// directory, recursive, canCreateDirectories}; every key optional. The error
// is the reason alone.
Result<OpenRequest> parse_open_options(const Json& options);

// save: {title, filters, defaultPath, canCreateDirectories}.
Result<FileDialogRequest> parse_save_options(const Json& options);

// null when cancelled; a list when several could be picked, else one path.
Json open_answer(const std::optional<std::vector<std::string>>& picked, bool multiple);
Json save_answer(const std::optional<std::vector<std::string>>& picked);

}  // namespace fw::dialog
