// Everything the HTTP exchanges of one forwarded request need, decided
// without touching the network: the checked request, and for each hop of a
// redirect chain its method, URL, header lines, body and proxy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "proxy/http_method.hpp"
#include "proxy/proxy_selection.hpp"
#include "proxy/records.hpp"
#include "proxy/url/url.hpp"

namespace kova_lib::proxy {

// The page's request once its URL and headers have passed their checks. The
// body points into the ProxyRequest, which must outlive it.
struct CheckedRequest {
  HttpMethod method;
  url::Url url;
  // Lower-case names in the order they go out; the Authorization made from
  // the URL's credentials comes first.
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string_view> body;
};

// The error's message is the description for "Request to {} failed: {}":
// the URL, then the headers are checked.
fw::Result<CheckedRequest> check_request(const ProxyRequest& request, HttpMethod method);

// What one request of a redirect chain asks for.
struct Hop {
  HttpMethod method;
  url::Url url;
  std::optional<std::string_view> body;
};

Hop first_hop(const CheckedRequest& request);

// 301, 302, 303, 307 and 308; other statuses are answers, whatever their Location.
bool is_redirect_status(int status);

// A 301 or 302 answer to a POST, and a 303 answer to anything but GET and
// HEAD, turn the request into a GET without a body; otherwise the method and
// the body are kept.
Hop redirected_hop(const Hop& previous, int status, url::Url location);

struct ExchangePlan {
  HttpMethod method;
  std::string url;  // serialized, without credentials and fragment
  // In curl's CURLOPT_HTTPHEADER form: "name: value", "name;" for an empty
  // value, "Name:" to keep curl from adding a header of its own.
  std::vector<std::string> header_lines;
  std::optional<std::string_view> body;
  std::optional<std::string> proxy;  // nullopt: connect directly
};

// The proxy is chosen for the hop's own URL. Authorization and Cookie headers
// go only to the origin (scheme, host and port) of the page's URL. The error's
// message is the description for "Request to {} failed: {}".
fw::Result<ExchangePlan> plan_exchange(const CheckedRequest& request, const Hop& hop, const fw::EnvironmentLookup& env);

// "Basic " and base64 of user ":" password, both percent-decoded from the URL.
std::string basic_authorization(std::string_view username, std::string_view password);

}  // namespace kova_lib::proxy
