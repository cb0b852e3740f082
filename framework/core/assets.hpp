// The framework's asset interface: the compiled-in files of the user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/phf.hpp"

namespace fw {

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  std::string_view value;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual void for_each(
      const std::function<void(std::string_view key, std::span<const std::uint8_t> blob)>&) const = 0;
  virtual std::vector<CspHash> csp_hashes(std::string_view page_key) const = 0;
};

// One compiled-in file: its key ("/" and the path in the build output) and its
// content as one complete brotli stream.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> blob;
};

// Hash sources that one page adds to the script hashes of the whole table.
struct PageHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

// Everything points at constants of the program; nothing is owned.
struct AssetTable {
  phf::Map<AssetEntry> assets;
  std::span<const CspHash> script_hashes;
  phf::Map<PageHashes> page_hashes;
};

// Decompresses one complete brotli stream. Nothing when the stream is broken,
// truncated or followed by further bytes.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> blob);

// Serves an AssetTable. Immutable, so every call is safe from any thread.
class EmbeddedAssets final : public AssetProvider {
 public:
  explicit EmbeddedAssets(AssetTable table);

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  void for_each(const std::function<void(std::string_view key, std::span<const std::uint8_t> blob)>&
                    visit) const override;
  std::vector<CspHash> csp_hashes(std::string_view page_key) const override;

 private:
  AssetTable table_;
};

}  // namespace fw
