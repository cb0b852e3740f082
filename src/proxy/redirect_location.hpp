// Where a redirect leads: its Location resolved against the URL that
// answered, the way libcurl resolves a redirect, then parsed as every URL of
// the forwarder is.
#pragma once

#include <string_view>

#include "core/result.hpp"
#include "proxy/url/url.hpp"

namespace kova_lib::proxy {

// `base` is an absolute http or https URL as the forwarder serializes it. The
// error's message is the description for "Request to {} failed: {}".
fw::Result<url::Url> resolve_location(std::string_view base, std::string_view location);

}  // namespace kova_lib::proxy
