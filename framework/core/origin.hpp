// The application's own origin: the custom scheme under which the framework
// serves the embedded assets.
#pragma once

#include <optional>
#include <string_view>

namespace fw {

inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// True when `uri` is a page of the application's own origin (scheme and host
// exactly, no user info or port).
bool is_app_origin_uri(std::string_view uri);

// The path part of an app-origin URI ("/" when empty), without query or fragment.
std::string_view app_uri_path(std::string_view uri);

}  // namespace fw

namespace fw {

// A parsed http(s) address: scheme, host, optional port and path.
struct HttpUrl {
  std::string_view scheme, host, port, path;
};

// Parses "http://host[:port][/path]" or the https form; nothing when it is not one.
std::optional<HttpUrl> parse_http_url(std::string_view text);
inline bool is_absolute_http_url(std::string_view text) { return parse_http_url(text).has_value(); }

}  // namespace fw
