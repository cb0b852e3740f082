// Where an external program installed beside the executable lives.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace fw::shell {

// The platform's extension for executables, without the dot ("" when none).
#ifdef _WIN32
inline constexpr std::string_view kExecutableExtension = "exe";
#else
inline constexpr std::string_view kExecutableExtension = "";
#endif

// The program `name` beside `executable`: in the executable's folder (its
// parent when that folder is named "deps"), with `extension` appended unless
// the name already ends in it. The file itself is not looked at.
Result<std::filesystem::path> program_beside(const std::filesystem::path& executable,
                                             std::string_view name,
                                             std::string_view extension);

// This process's executable, links resolved; worked out once and reused.
Result<std::filesystem::path> current_executable();

// The program `name` beside this process's executable.
Result<std::filesystem::path> program_beside_executable(std::string_view name);

}  // namespace fw::shell
