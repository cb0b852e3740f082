// The work of one `proxy_request` call: one HTTP request made on the page's
// behalf, answered with the status and the body as text.
#pragma once

#include "core/result.hpp"
#include "proxy/records.hpp"

namespace kova_lib::proxy {

// Every status is a success. The error's message is the whole rejection text:
// "Invalid HTTP method '{}': {}", "Request to {} failed: {}" or
// "Failed to read response body: {}". Blocks until the exchange ends.
fw::Result<ProxyResponse> forward(const ProxyRequest& request);

}  // namespace kova_lib::proxy
