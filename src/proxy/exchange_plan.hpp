// Everything the HTTP exchange of one forwarded request needs, decided
// without touching the network: the URL as sent, the header lines, the body
// and the proxy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "proxy/http_method.hpp"
#include "proxy/proxy_selection.hpp"
#include "proxy/records.hpp"

namespace kova_lib::proxy {

struct ExchangePlan {
  HttpMethod method;
  std::string url;  // serialized, without credentials and fragment
  // In curl's CURLOPT_HTTPHEADER form: "name: value", "name;" for an empty
  // value, "Name:" to keep curl from adding a header of its own.
  std::vector<std::string> header_lines;
  std::optional<std::string_view> body;  // points into the request
  std::optional<std::string> proxy;      // nullopt: connect directly
};

// The error's message is the description for "Request to {} failed: {}".
// `request` must outlive the plan.
fw::Result<ExchangePlan> plan_exchange(const ProxyRequest& request, HttpMethod method, const EnvLookup& env);

// "Basic " and base64 of user ":" password, both percent-decoded from the URL.
std::string basic_authorization(std::string_view username, std::string_view password);

}  // namespace kova_lib::proxy
