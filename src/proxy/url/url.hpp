// Absolute URLs as the WHATWG URL Standard parses and serializes them (the
// basic URL parser with no base URL and no state override).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "proxy/url/host.hpp"

namespace kova_lib::proxy::url {

struct Url {
  std::string scheme;  // lower case, without the colon
  std::string username;  // percent-encoded, as serialized
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The error's message says why `input` is not an absolute URL.
fw::Result<Url> parse_url(std::string_view input);

struct SerializeOptions {
  bool include_credentials = true;
  bool include_fragment = true;
};
std::string serialize(const Url& url, SerializeOptions options = {});

// The parts as the URL API shows them.
std::string protocol(const Url& url);   // "https:"
std::string host_text(const Url& url);  // hostname and ":port" when there is one
std::string hostname(const Url& url);
std::string port_text(const Url& url);
std::string pathname(const Url& url);
std::string search(const Url& url);     // "" or "?query"
std::string hash(const Url& url);       // "" or "#fragment"

}  // namespace kova_lib::proxy::url
