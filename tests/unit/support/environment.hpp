// Environments for tests: a stand-in lookup from a table, and a scoped change
// of the process's own environment. Change the process's environment only
// while no code under test runs on another thread (see core/environment.hpp).
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"

namespace kova_test {

// A lookup that finds exactly `entries`.
inline fw::EnvironmentLookup environment_of(std::map<std::string, std::string> entries) {
  return [entries = std::move(entries)](std::string_view name) -> std::optional<std::string> {
    const auto it = entries.find(std::string(name));
    if (it == entries.end()) return std::nullopt;
    return it->second;
  };
}

// Puts one entry of the process environment back as it was when the object
// went; the second form also sets it (or, for a null value, removes it).
class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
  }
  ScopedEnv(std::string name, const char* value) : ScopedEnv(std::move(name)) { set(value); }
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value) const {
    if (value) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace kova_test
