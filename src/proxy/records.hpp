// The argument and result records of the command `proxy_request`, and their
// JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json_describe.hpp"
#include "core/result.hpp"

namespace kova_lib::proxy {

struct ProxyRequest {
  std::string method;
  std::string url;
  // Name to value; each name once. The order carries no meaning.
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

struct ProxyResponse {
  std::uint16_t status = 0;
  std::string body;
};

// Reads the object form (keys exact, unknown keys skipped) or the array form
// (method, url, headers, body). The error's message is the reader's message
// alone; the caller puts it into the argument error text.
fw::Result<ProxyRequest> read_proxy_request(const fw::Json& value);

// {"status":N,"body":"..."}: no white space, RFC 8259 string escaping.
std::string write_proxy_response(const ProxyResponse& response);

}  // namespace kova_lib::proxy
