/*
 * Turns a ProxyRequest into the plans that perform_exchange carries out, one per hop.
 * check_request parses the URL, turns its credentials into an Authorization header and normalizes
 * every header; first_hop and redirected_hop decide each hop's method and body; plan_exchange then
 * writes curl header lines, picks a proxy for the hop's URL and refuses a head too large for the
 * client. plan_exchange takes the same CheckedRequest for every hop, so headers always come from
 * the page's request.
 */
#include "proxy/exchange_plan.hpp"

#include <openssl/evp.h>

#include "proxy/header_check.hpp"
#include "proxy/request_head.hpp"
#include "encoding/ascii.hpp"

namespace kova_lib::proxy {
namespace {

// True for an empty value too, so such a header goes out as "name;".
bool only_blanks(std::string_view value) {
  return value.find_first_not_of(" \t") == std::string_view::npos;
}

bool has_header(const CheckedRequest& request, std::string_view name) {
  for (const auto& [header, value] : request.headers) {
    if (header == name) return true;
  }
  return false;
}

// Scheme, hostname and port must all match; a different path or query still counts as the same
// origin.
bool same_origin(const url::Url& a, const url::Url& b) {
  return a.scheme == b.scheme && url::hostname(a) == url::hostname(b) && a.port == b.port;
}

// Headers that carry credentials, which curl keeps to the first origin.
bool is_origin_bound(std::string_view name) { return name == "authorization" || name == "cookie"; }

}  // namespace

std::string basic_authorization(std::string_view username, std::string_view password) {
  const std::string credentials = fw::ascii::percent_decode(username) + ":" + fw::ascii::percent_decode(password);
  // Base64 writes 4 characters for each 3 bytes, rounded up, and EVP_EncodeBlock adds a NUL:
  // "user:pw" (7 bytes) gives 4*3+1 = 13, of which 12 remain after the resize.
  std::string encoded(4 * ((credentials.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(credentials.data()),
                                     static_cast<int>(credentials.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return "Basic " + encoded;
}

fw::Result<CheckedRequest> check_request(const ProxyRequest& request, HttpMethod method) {
  auto parsed = url::parse_url(request.url);
  if (!parsed) return fw::make_error("invalid URL: " + parsed.error().message);

  CheckedRequest checked{std::move(method), std::move(*parsed), {}, std::nullopt};
  // Either credential alone still produces the header, the other side of the colon left empty.
  if (!checked.url.username.empty() || !checked.url.password.empty()) {
    checked.headers.emplace_back("authorization", basic_authorization(checked.url.username, checked.url.password));
  }
  for (const auto& [raw_name, value] : request.headers) {
    auto name = normalize_header_name(raw_name);
    // The first bad name or value fails the whole request, so nothing is sent with a header
    // dropped.
    if (!name) return name.take_error();
    if (!is_valid_header_value(value)) {
      return fw::make_error("invalid HTTP header value for `" + *name + "`");
    }
    // Repeated names stay separate entries, in the page's order.
    checked.headers.emplace_back(std::move(*name), value);
  }
  if (request.body) checked.body = *request.body;
  return checked;
}

Hop first_hop(const CheckedRequest& request) {
  Hop hop{request.method, request.url, request.body};
  if (!hop.body && hop.method.kind == MethodKind::Post) {
    hop.body = std::string_view("");  // a POST states its length even when it has no body
  }
  if (hop.method.kind == MethodKind::Head) hop.body.reset();  // a HEAD request carries no body
  return hop;
}

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Hop redirected_hop(const Hop& previous, int status, url::Url location) {
  const MethodKind kind = previous.method.kind;
  // Example: a POST answered with 302 becomes a GET without body; a PUT answered with 302 keeps
  // PUT and its body; 307 and 308 keep everything.
  const bool to_get = ((status == 301 || status == 302) && kind == MethodKind::Post) ||
                      (status == 303 && kind != MethodKind::Get && kind != MethodKind::Head);
  if (to_get) return Hop{HttpMethod{MethodKind::Get, "GET"}, std::move(location), std::nullopt};
  return Hop{previous.method, std::move(location), previous.body};
}

fw::Result<ExchangePlan> plan_exchange(const CheckedRequest& request, const Hop& hop, const fw::EnvironmentLookup& env) {
  if (hop.url.scheme != "http" && hop.url.scheme != "https") {
    return fw::make_error("URL scheme `" + hop.url.scheme + "` is not supported");
  }
  ExchangePlan plan;
  plan.method = hop.method;
  // Credentials leave only through the Authorization header from check_request, never in the URL
  // curl sees.
  plan.url = url::serialize(hop.url, {.include_credentials = false, .include_fragment = false});
  plan.body = hop.body;

  const bool first_origin = same_origin(hop.url, request.url);
  for (const auto& [name, value] : request.headers) {
    // Compared with the page's URL, so a hop to another origin goes without these headers and a
    // later hop back to the first origin carries them again.
    if (is_origin_bound(name) && !first_origin) continue;
    // curl drops "name:" with nothing after it; "name;" is its form for an empty value.
    plan.header_lines.push_back(only_blanks(value) ? name + ";" : name + ": " + value);
  }
  // Names are already lower case, so this exact comparison finds an Accept the page wrote in any
  // spelling.
  if (!has_header(request, "accept")) plan.header_lines.push_back("accept: */*");
  if (plan.body) {
    // curl would add these to a request with a body; the page sends what it needs.
    if (!has_header(request, "content-type")) plan.header_lines.push_back("Content-Type:");
    if (!has_header(request, "expect")) plan.header_lines.push_back("Expect:");
  }
  // The environment comes from forward, but the choice is made afresh from each hop's scheme and
  // hostname.
  plan.proxy = select_proxy(env, hop.url.scheme, url::hostname(hop.url));

  // Measured last, once the headers and proxy of the plan are settled.
  if (const std::size_t head = request_head_size(plan, hop.url); head > kMaxRequestHead) {
    return fw::make_error("the request head would be " + std::to_string(head) +
                          " bytes, more than the HTTP client's limit of " + std::to_string(kMaxRequestHead) +
                          " bytes");
  }
  return plan;
}

}  // namespace kova_lib::proxy
