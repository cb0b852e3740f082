// The updater plugin. It keeps its configuration ("endpoints", "pubkey") and
// checks for updates only when asked; nothing in the program asks.
#pragma once

#include <string>
#include <vector>

#include "core/app.hpp"

namespace fw::updater {

struct Settings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

// Reads the plugin's configuration value.
Settings settings_from_config(const Json& config);

class Builder {
 public:
  fw::Plugin build() const;
};

}  // namespace fw::updater
