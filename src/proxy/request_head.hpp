// The request head that libcurl builds for one exchange, and libcurl's limit
// on it: the request line, the headers and, for a body under 64 KiB, the body,
// all in one buffer of at most 1 MiB.
#pragma once

#include <cstddef>

#include "proxy/exchange_plan.hpp"
#include "proxy/url/url.hpp"

namespace kova_lib::proxy {

// The largest head libcurl sends; one byte more and it fails with "Out of memory".
inline constexpr std::size_t kMaxRequestHead = 1024 * 1024 - 1;

// Bytes in libcurl's request buffer for `plan` sent to `target` (HTTP/1.1),
// never fewer than it holds.
std::size_t request_head_size(const ExchangePlan& plan, const url::Url& target);

}  // namespace kova_lib::proxy
