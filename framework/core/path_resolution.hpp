// Turning a path the page sent into the place it really names, before any
// scope decides on it.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace fw {

// The absolute path with "." components and repeated or trailing slashes
// dropped. Refused: an empty or relative path, a NUL byte, a ".." component.
Result<std::string> normalize_absolute_path(std::string_view path);

// `normalized` (from normalize_absolute_path) with every symbolic link in its
// existing part followed: the longest prefix that exists is made canonical and
// the part that does not exist yet is kept as it is. Refused when the existing
// part cannot be resolved (a dangling or looping link, no permission).
Result<std::string> resolve_existing_prefix(const std::string& normalized);

// True when `path` is `dir` or lies below it (both normalized).
bool path_is_within(std::string_view path, std::string_view dir);

}  // namespace fw
