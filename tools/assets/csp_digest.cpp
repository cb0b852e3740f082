/*
 * Hashes the content with SHA-256 and wraps the padded Base64 of the digest in the quoted form
 * that a content-security policy uses for a hash source.
 */
#include "csp_digest.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>

namespace kova_asset_gen {

std::string sha256_source(std::span<const std::uint8_t> content) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(content.data(), content.size(), digest.data());
  // Base64 of 32 bytes is 44 characters; EVP_EncodeBlock adds a terminating NUL.
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> encoded{};
  // The returned length leaves out the NUL, so the string holds only the 44 encoded characters.
  const int length = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(digest.size()));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(length)) +
         "'";
}

}  // namespace kova_asset_gen
