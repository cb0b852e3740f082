// Where the server log lives: the per-user data folder, then KOVA/sidecar.log.
#pragma once

#include <filesystem>
#include <optional>

#include "core/environment.hpp"

namespace kova_lib::server {

// The log file's path from `environment`, or nothing when the data folder is
// unknown or its name is not valid UTF-8. On Linux the data folder is
// XDG_DATA_HOME when that is an absolute path, else $HOME/.local/share; on
// Windows it is LOCALAPPDATA.
std::optional<std::filesystem::path> sidecar_log_path(const fw::EnvironmentLookup& environment);

// The same, from this process's environment.
std::optional<std::filesystem::path> sidecar_log_path();

}  // namespace kova_lib::server
