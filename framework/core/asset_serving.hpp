// How a request for the application's own origin becomes an answer from the
// asset provider. Pure logic: the platform's scheme handler delivers it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.hpp"

namespace fw {

struct ServedAsset {
  std::vector<std::uint8_t> body;
  std::string mime_type;
  std::optional<std::string> csp;  // the Content-Security-Policy value, for pages only
};

// The asset key a request path names: query and fragment dropped, percent
// escapes decoded, "/" meaning the page. Nothing when the path cannot name an
// asset (a ".." segment, a broken or NUL escape).
std::optional<std::string> asset_key_for_path(std::string_view request_path);

// Content type by file extension, case-insensitive.
std::string_view content_type_for(std::string_view key);

// The stored policy with the hash sources added: script hashes to script-src
// (created as 'self' plus the hashes when the policy has none), style hashes
// to style-src in the same way. Other directives go out exactly as stored.
std::string effective_csp(std::string_view stored_csp, std::span<const CspHash> hashes);

// Answers requests from one provider under one stored policy. The provider
// and the policy never change, so each page's effective policy is made once,
// here, for every page the provider lists, not once per request. Immutable
// once made: safe from any thread.
class AssetServer {
 public:
  AssetServer(const AssetProvider& assets, std::string_view stored_csp);

  // The answer for one request. A path naming no asset is answered with the
  // page, so that the user interface's routes survive a reload. Nothing only
  // when the page itself cannot be had.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

 private:
  std::string policy_for(std::string_view page_key) const;

  const AssetProvider& assets_;
  std::string stored_csp_;
  std::map<std::string, std::string, std::less<>> page_policies_;
};

}  // namespace fw
