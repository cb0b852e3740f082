/*
 * Reads single process environment variables by name through getenv and offers that reader as an
 * EnvironmentLookup.
 */
#include "core/environment.hpp"

#include <cstdlib>

namespace fw {

std::optional<std::string> environment_value(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

EnvironmentLookup process_environment() { return environment_value; }

}  // namespace fw
