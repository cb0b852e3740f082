// HTTP methods as the page writes them: the nine standard methods in upper
// case, or any other RFC 9110 token, sent exactly as written.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kova_lib::proxy {

// RFC 9110 tchar: ALPHA / DIGIT / "!#$%&'*+-.^_`|~".
bool is_token_char(char c);
// A non-empty run of tchar.
bool is_token(std::string_view text);

enum class MethodKind { Get, Head, Post, Put, Delete, Connect, Options, Trace, Patch, Extension };

struct HttpMethod {
  MethodKind kind = MethodKind::Extension;
  std::string text;  // as it goes on the wire
};

// The error's message is the description that follows "Invalid HTTP method '...': ".
fw::Result<HttpMethod> parse_http_method(std::string_view text);

}  // namespace kova_lib::proxy
