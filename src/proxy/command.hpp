// The command `proxy_request` as the dispatcher hands it over.
#pragma once

#include "core/ipc.hpp"

namespace kova_lib::proxy {

inline constexpr const char* kProxyRequestCommand = "proxy_request";

// Moves the call into a task of its own and returns at once. The task reads
// the argument "req", forwards the request and answers the call: resolved
// with {"status":N,"body":"..."} or rejected with the failure text as a JSON
// string. Calls never wait for one another.
void start_proxy_request(fw::Invoke call);

}  // namespace kova_lib::proxy
