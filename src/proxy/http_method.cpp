/*
 * Sorts the page's method text: an exact match of one of the nine standard names gets its own
 * kind, and any other token becomes an Extension kept as written.
 */
#include "proxy/http_method.hpp"

#include <array>
#include <utility>

#include "encoding/ascii.hpp"

namespace kova_lib::proxy {

bool is_token_char(char c) {
  if (fw::ascii::is_alpha(c) || fw::ascii::is_digit(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

fw::Result<HttpMethod> parse_http_method(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, MethodKind>, 9> kStandard{{
      {"GET", MethodKind::Get},
      {"PUT", MethodKind::Put},
      {"POST", MethodKind::Post},
      {"HEAD", MethodKind::Head},
      {"PATCH", MethodKind::Patch},
      {"TRACE", MethodKind::Trace},
      {"DELETE", MethodKind::Delete},
      {"OPTIONS", MethodKind::Options},
      {"CONNECT", MethodKind::Connect},
  }};
  // The match is case-sensitive: "get" is not Get but an Extension sent as "get", which
  // perform_exchange hands to curl through CURLOPT_CUSTOMREQUEST.
  for (const auto& [name, kind] : kStandard) {
    if (text == name) return HttpMethod{kind, std::string(text)};
  }
  // Tested only after the table, since no standard name is empty; the empty text gets its own
  // message rather than the token error.
  if (text.empty()) return fw::make_error("invalid HTTP method: the method is empty");
  if (!is_token(text)) return fw::make_error("invalid HTTP method: a character outside the token set");
  return HttpMethod{MethodKind::Extension, std::string(text)};
}

}  // namespace kova_lib::proxy
