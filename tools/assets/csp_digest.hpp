// The hash source by which a content-security policy allows one script.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kova_asset_gen {

// "'sha256-" + standard Base64 (padded) of the SHA-256 of `content` + "'".
std::string sha256_source(std::span<const std::uint8_t> content);

}  // namespace kova_asset_gen
