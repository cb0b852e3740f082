/*
 * Screens the page's header names and values before check_request keeps them.
 */
#include "proxy/header_check.hpp"

#include "encoding/ascii.hpp"
#include "proxy/http_method.hpp"

namespace kova_lib::proxy {

fw::Result<std::string> normalize_header_name(std::string_view name) {
  if (name.empty()) return fw::make_error("invalid HTTP header name: the name is empty");
  // Checked before the token scan, so an overlong name fails on its length whatever it holds.
  if (name.size() > kMaxHeaderNameLength) {
    return fw::make_error("invalid HTTP header name: longer than 65535 characters");
  }
  if (!is_token(name)) {
    return fw::make_error("invalid HTTP header name: a character outside the token set");
  }
  return fw::ascii::lowered(name);
}

bool is_valid_header_value(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // CR and LF fall here, so a value cannot start a new header line.
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace kova_lib::proxy
