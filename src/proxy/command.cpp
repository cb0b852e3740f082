#include "proxy/command.hpp"

#include "core/runtime.hpp"
#include "proxy/forwarder.hpp"
#include "proxy/records.hpp"

namespace kova_lib::proxy {
namespace {

// The task's work; blocks until the exchange ends.
void answer_proxy_request(const fw::Invoke& call) {
  auto argument = fw::find_arg(call, "req");
  if (!argument) {
    call.resolver.reject(fw::invalid_args_message("req", kProxyRequestCommand, argument.error().message));
    return;
  }
  auto request = read_proxy_request(**argument);
  if (!request) {
    call.resolver.reject(fw::invalid_args_message("req", kProxyRequestCommand, request.error().message));
    return;
  }
  auto response = forward(*request);
  if (!response) {
    call.resolver.reject(response.error().message);
    return;
  }
  // Written here, so the page gets "status" before "body".
  call.resolver.resolve_json_text(write_proxy_response(*response));
}

}  // namespace

void start_proxy_request(fw::Invoke call) {
  fw::runtime::spawn([call = std::move(call)] { answer_proxy_request(call); });
}

}  // namespace kova_lib::proxy
