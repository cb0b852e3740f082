// One HTTP exchange through a libcurl handle made for it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "proxy/exchange_plan.hpp"

namespace kova_lib::proxy {

struct RawResponse {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;  // the final answer's first Content-Type, trimmed
  std::string body;
};

// The head of a redirect answer (status 301, 302, 303, 307 or 308 with a
// non-empty Location); its body is not read.
struct RedirectAnswer {
  int status = 0;
  std::string location;  // the first Location header's value, trimmed
};

enum class FailureStage {
  BeforeHead,  // nothing of the final answer had arrived
  Body,        // the final answer's head had arrived; its body had not
};

struct ExchangeFailure {
  FailureStage stage = FailureStage::BeforeHead;
  std::string description;  // libcurl's words
};

// One request, not following redirects. There is no time-out, no cookie store
// and no content decoding; server certificates are checked against the
// system's trust store.
std::variant<RawResponse, RedirectAnswer, ExchangeFailure> perform_exchange(const ExchangePlan& plan);

}  // namespace kova_lib::proxy
