// The process environment, read only.
//
// Safe from any thread: getenv races only with a change of the environment,
// and the program never changes its own. No code of the program calls
// setenv, putenv or unsetenv; a test may, but only while no code under test
// is reading.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// One entry of an environment; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// One entry of this process's environment.
std::optional<std::string> environment_value(std::string_view name);

// This process's environment as a lookup.
EnvironmentLookup process_environment();

}  // namespace fw
