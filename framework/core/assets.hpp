// The framework's asset interface: the compiled-in files of the user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fw {

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  std::string_view value;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual void setup() = 0;
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual void for_each(
      const std::function<void(std::string_view key, std::span<const std::uint8_t> blob)>&) const = 0;
  virtual std::vector<CspHash> csp_hashes(std::string_view page_key) const = 0;
};

}  // namespace fw
