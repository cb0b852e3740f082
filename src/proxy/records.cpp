/*
 * Converts the proxy_request command's argument from JSON into a ProxyRequest and writes a
 * ProxyResponse as a compact JSON object. read_proxy_request dispatches on the JSON kind to the
 * object or array reader. Both readers share read_text, read_headers and read_body, so a given
 * member fails with the same message in either form. The response writer does its own string
 * escaping rather than building a JSON value.
 */
#include "proxy/records.hpp"

#include <string_view>

namespace kova_lib::proxy {
namespace {

constexpr std::string_view kRecordName = "struct ProxyRequest";

fw::Result<std::string> read_text(const fw::Json& value) {
  if (!value.is_string()) return fw::make_error(fw::invalid_type_message(value, "a string"));
  return value.get<std::string>();
}

// A JSON null becomes an absent body rather than an error.
fw::Result<std::optional<std::string>> read_body(const fw::Json& value) {
  if (value.is_null()) return std::optional<std::string>();
  auto text = read_text(value);
  if (!text) return text.take_error();
  return std::optional<std::string>(std::move(*text));
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Headers come from an object whose values must all be strings; the first non-string value aborts
// the whole read.
fw::Result<HeaderList> read_headers(const fw::Json& value) {
  if (!value.is_object()) return fw::make_error(fw::invalid_type_message(value, "a map"));
  HeaderList headers;
  headers.reserve(value.size());
  for (const auto& [name, header_value] : value.items()) {
    auto text = read_text(header_value);
    if (!text) return text.take_error();
    headers.emplace_back(name, std::move(*text));
  }
  return headers;
}

// The members are visited in ascending byte order of their keys (the order in
// which fw::Json keeps them), so the first bad member in that order is the
// one reported.
fw::Result<ProxyRequest> read_object_form(const fw::Json& object) {
  std::optional<std::string> method, url;
  std::optional<HeaderList> headers;
  std::optional<std::string> body;
  for (const auto& [key, member] : object.items()) {
    // Both string members share one path; the ternary picks which optional receives the text.
    if (key == "method" || key == "url") {
      auto text = read_text(member);
      if (!text) return text.take_error();
      (key == "method" ? method : url) = std::move(*text);
    } else if (key == "headers") {
      auto read = read_headers(member);
      if (!read) return read.take_error();
      headers = std::move(*read);
    } else if (key == "body") {
      auto read = read_body(member);
      if (!read) return read.take_error();
      body = std::move(*read);
    }
  }
  // Missing members are reported in the order method, url, headers. A missing body is allowed and
  // leaves the body empty.
  if (!method) return fw::make_error("missing field `method`");
  if (!url) return fw::make_error("missing field `url`");
  if (!headers) return fw::make_error("missing field `headers`");
  return ProxyRequest{std::move(*method), std::move(*url), std::move(*headers), std::move(body)};
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// Each element is read before the length is checked for the next one, so a bad element is reported
// ahead of a short length. [5] fails on the type of method, while ["GET"] fails with "invalid
// length 1, expected struct ProxyRequest with 4 elements".
fw::Result<ProxyRequest> read_array_form(const fw::Json& array) {
  const std::size_t length = array.size();
  auto too_short = [&] {
    return fw::make_error(invalid_length(length, "struct ProxyRequest with 4 elements"));
  };
  ProxyRequest request;
  if (length < 1) return too_short();
  auto method = read_text(array[0]);
  if (!method) return method.take_error();
  request.method = std::move(*method);
  if (length < 2) return too_short();
  auto url = read_text(array[1]);
  if (!url) return url.take_error();
  request.url = std::move(*url);
  if (length < 3) return too_short();
  auto headers = read_headers(array[2]);
  if (!headers) return headers.take_error();
  request.headers = std::move(*headers);
  if (length < 4) return too_short();
  auto body = read_body(array[3]);
  if (!body) return body.take_error();
  request.body = std::move(*body);
  // An overlong array is rejected only after all four elements have been read, for example
  // "invalid length 5, expected fewer elements in array".
  if (length > 4) return fw::make_error(invalid_length(length, "fewer elements in array"));
  return request;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

fw::Result<ProxyRequest> read_proxy_request(const fw::Json& value) {
  if (value.is_object()) return read_object_form(value);
  if (value.is_array()) return read_array_form(value);
  // Anything other than an object or an array fails, with the record name used as the expected
  // type.
  return fw::make_error(fw::invalid_type_message(value, kRecordName));
}

std::string write_proxy_response(const ProxyResponse& response) {
  std::string out;
  // The 32 bytes cover the fixed text and the status; escaping can make the output longer, and the
  // string then grows.
  out.reserve(response.body.size() + 32);
  out += "{\"status\":";
  out += std::to_string(response.status);
  out += ",\"body\":";
  append_json_string(out, response.body);
  out += '}';
  return out;
}

}  // namespace kova_lib::proxy
