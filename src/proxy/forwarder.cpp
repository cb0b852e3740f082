#include "proxy/forwarder.hpp"

#include <variant>

#include "proxy/body_text.hpp"
#include "proxy/curl_exchange.hpp"
#include "proxy/exchange_plan.hpp"
#include "proxy/http_method.hpp"
#include "proxy/proxy_selection.hpp"

namespace kova_lib::proxy {
namespace {

fw::Error request_failed(const ProxyRequest& request, std::string_view description) {
  return fw::make_error("Request to " + request.url + " failed: " + std::string(description));
}

}  // namespace

fw::Result<ProxyResponse> forward(const ProxyRequest& request) {
  auto method = parse_http_method(request.method);
  if (!method) {
    return fw::make_error("Invalid HTTP method '" + request.method + "': " + method.error().message);
  }
  auto plan = plan_exchange(request, std::move(*method), process_environment());
  if (!plan) return request_failed(request, plan.error().message);

  auto outcome = perform_exchange(*plan);
  if (auto* failure = std::get_if<ExchangeFailure>(&outcome)) {
    if (failure->stage == FailureStage::Body) {
      return fw::make_error("Failed to read response body: " + failure->description);
    }
    return request_failed(request, failure->description);
  }
  auto& raw = std::get<RawResponse>(outcome);
  ProxyResponse response;
  response.status = raw.status;
  response.body = decode_body(raw.content_type, std::move(raw.body));
  return response;
}

}  // namespace kova_lib::proxy
