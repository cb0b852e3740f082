// Which proxy, if any, a request goes through: the proxy settings of the
// environment, as curl reads them, but with upper-case HTTP_PROXY honoured too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova_lib::proxy {

// Looks up one environment entry; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

EnvLookup process_environment();

// `scheme` is "http" or "https"; `host` a serialized URL host (an IPv6 address
// in brackets). For each setting the lower-case name wins over the upper-case
// one; empty values count as unset. Nullopt: connect directly.
std::optional<std::string> select_proxy(const EnvLookup& env, std::string_view scheme, std::string_view host);

// NO_PROXY: "*" for every host, otherwise a list of names (matching the name
// itself and its subdomains, a leading dot ignored) and IP addresses with an
// optional prefix length, separated by commas or blanks.
bool bypasses_proxy(std::string_view no_proxy, std::string_view host);

}  // namespace kova_lib::proxy
