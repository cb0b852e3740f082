#include "proxy/exchange_plan.hpp"

#include <openssl/evp.h>

#include "proxy/header_check.hpp"
#include "proxy/url/percent_encoding.hpp"
#include "proxy/url/url.hpp"

namespace kova_lib::proxy {
namespace {

bool only_blanks(std::string_view value) {
  return value.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string basic_authorization(std::string_view username, std::string_view password) {
  const std::string credentials = url::percent_decode(username) + ":" + url::percent_decode(password);
  std::string encoded(4 * ((credentials.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(credentials.data()),
                                     static_cast<int>(credentials.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return "Basic " + encoded;
}

fw::Result<ExchangePlan> plan_exchange(const ProxyRequest& request, HttpMethod method, const EnvLookup& env) {
  auto parsed = url::parse_url(request.url);
  if (!parsed) return fw::make_error("invalid URL: " + parsed.error().message);
  const url::Url& target = *parsed;

  ExchangePlan plan;
  plan.method = std::move(method);
  plan.url = url::serialize(target, {.include_credentials = false, .include_fragment = false});
  if (!target.username.empty() || !target.password.empty()) {
    plan.header_lines.push_back("authorization: " + basic_authorization(target.username, target.password));
  }

  bool has_accept = false, has_content_type = false, has_expect = false;
  for (const auto& [raw_name, value] : request.headers) {
    auto name = normalize_header_name(raw_name);
    if (!name) return name.take_error();
    if (!is_valid_header_value(value)) {
      return fw::make_error("invalid HTTP header value for `" + *name + "`");
    }
    has_accept = has_accept || *name == "accept";
    has_content_type = has_content_type || *name == "content-type";
    has_expect = has_expect || *name == "expect";
    // curl drops "name:" with nothing after it; "name;" is its form for an empty value.
    plan.header_lines.push_back(only_blanks(value) ? *name + ";" : *name + ": " + value);
  }

  if (target.scheme != "http" && target.scheme != "https") {
    return fw::make_error("URL scheme `" + target.scheme + "` is not supported");
  }

  if (!has_accept) plan.header_lines.push_back("accept: */*");
  if (request.body) {
    plan.body = *request.body;
  } else if (plan.method.kind == MethodKind::Post) {
    plan.body = std::string_view("");  // a POST states its length even when it has no body
  }
  if (plan.method.kind == MethodKind::Head) plan.body.reset();  // a HEAD request carries no body
  if (plan.body) {
    // curl would add these to a request with a body; the page sends what it needs.
    if (!has_content_type) plan.header_lines.push_back("Content-Type:");
    if (!has_expect) plan.header_lines.push_back("Expect:");
  }
  plan.proxy = select_proxy(env, target.scheme, url::hostname(target));
  return plan;
}

}  // namespace kova_lib::proxy
