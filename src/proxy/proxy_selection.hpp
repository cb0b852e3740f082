// Which proxy, if any, a request goes through: the proxy settings of the
// environment, as curl reads them, but with upper-case HTTP_PROXY honoured too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"

namespace kova_lib::proxy {

// `scheme` is "http" or "https"; `host` a serialized URL host (an IPv6 address
// in brackets). For each setting the lower-case name wins over the upper-case
// one; empty values count as unset. Nullopt: connect directly.
std::optional<std::string> select_proxy(const fw::EnvironmentLookup& env, std::string_view scheme, std::string_view host);

// NO_PROXY: "*" for every host, otherwise a list of names (matching the name
// itself and its subdomains, a leading dot ignored) and IP addresses with an
// optional prefix length, separated by commas or blanks.
bool bypasses_proxy(std::string_view no_proxy, std::string_view host);

}  // namespace kova_lib::proxy
