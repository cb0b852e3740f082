/*
 * Carries one forwarded request: the method is parsed, the request checked once, then each hop is
 * planned and performed, redirects followed, until an answer, a failure or the redirect limit ends
 * the loop. Only the final answer's body is decoded to text.
 */
#include "proxy/forwarder.hpp"

#include <variant>

#include "proxy/body_text.hpp"
#include "proxy/curl_exchange.hpp"
#include "proxy/exchange_plan.hpp"
#include "proxy/http_method.hpp"
#include "proxy/proxy_selection.hpp"
#include "proxy/redirect_location.hpp"

namespace kova_lib::proxy {
namespace {

// Ten redirects are followed; the eleventh redirect answer fails the request.
constexpr int kMaxRedirects = 10;

fw::Error request_failed(const ProxyRequest& request, std::string_view description) {
  return fw::make_error("Request to " + request.url + " failed: " + std::string(description));
}

}  // namespace

fw::Result<ProxyResponse> forward(const ProxyRequest& request) {
  auto method = parse_http_method(request.method);
  // A bad method is the one failure reported without the "Request to" prefix, besides a failed
  // body read.
  if (!method) {
    return fw::make_error("Invalid HTTP method '" + request.method + "': " + method.error().message);
  }
  auto checked = check_request(request, std::move(*method));
  if (!checked) return request_failed(request, checked.error().message);
  const fw::EnvironmentLookup env = fw::process_environment();

  // Redirects are followed here, not by curl, so that every hop gets the
  // proxy that its own URL calls for.
  Hop hop = first_hop(*checked);
  for (int redirects = 0;; ++redirects) {
    auto plan = plan_exchange(*checked, hop, env);
    if (!plan) return request_failed(request, plan.error().message);
    auto outcome = perform_exchange(*plan);
    if (auto* failure = std::get_if<ExchangeFailure>(&outcome)) {
      if (failure->stage == FailureStage::Body) {
        return fw::make_error("Failed to read response body: " + failure->description);
      }
      return request_failed(request, failure->description);
    }
    if (auto* redirect = std::get_if<RedirectAnswer>(&outcome)) {
      if (redirects == kMaxRedirects) {
        return request_failed(request, "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
      }
      // Resolved against the serialized URL of the hop just made, so a relative Location builds on
      // that hop, not on the page's URL.
      auto next = resolve_location(plan->url, redirect->location);
      if (!next) return request_failed(request, next.error().message);
      hop = redirected_hop(hop, redirect->status, std::move(*next));
      continue;
    }
    auto& raw = std::get<RawResponse>(outcome);
    ProxyResponse response;
    response.status = raw.status;
    // The moved body is released inside decode_body before the text comes back.
    response.body = decode_body(raw.content_type, std::move(raw.body));
    return response;
  }
}

}  // namespace kova_lib::proxy
