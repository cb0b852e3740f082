/*
 * Recognizes URIs of the application's own origin and extracts their path, and parses plain http
 * and https URLs into views of their parts.
 */
#include "core/origin.hpp"

namespace fw {

bool is_app_origin_uri(std::string_view uri) {
  if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
  std::string_view rest = uri.substr(kAppOrigin.size());
  // The character after the origin must end it, so a URI that merely continues the origin's text
  // is not taken.
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

std::string_view app_uri_path(std::string_view uri) {
  if (!is_app_origin_uri(uri)) return {};
  std::string_view rest = uri.substr(kAppOrigin.size());
  std::size_t end = rest.find_first_of("?#");
  rest = rest.substr(0, end);
  return rest.empty() ? std::string_view("/") : rest;
}

}  // namespace fw

namespace fw {

std::optional<HttpUrl> parse_http_url(std::string_view text) {
  HttpUrl url;
  std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  url.scheme = text.substr(0, colon);
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(colon + 3);
  std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  url.path = end == std::string_view::npos ? std::string_view("/") : rest.substr(end);
  // Any user information before an '@' is refused.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  // The port is whatever follows the last colon, and it must be one to five digits.
  std::size_t port = authority.rfind(':');
  url.host = authority.substr(0, port);
  if (port != std::string_view::npos) {
    url.port = authority.substr(port + 1);
    if (url.port.empty() || url.port.size() > 5) return std::nullopt;
    for (char c : url.port)
      if (c < '0' || c > '9') return std::nullopt;
  }
  if (url.host.empty()) return std::nullopt;
  for (char c : url.host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return std::nullopt;
  }
  return url;
}

}  // namespace fw
