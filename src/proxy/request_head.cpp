#include "proxy/request_head.hpp"

#include <string>
#include <string_view>

#include "encoding/ascii.hpp"

namespace kova_lib::proxy {
namespace {

// libcurl puts a body this small into the head's buffer.
constexpr std::size_t kInlineBodyLimit = 64 * 1024;

constexpr std::string_view kCrlf = "\r\n";

bool starts_with_name(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || !fw::ascii::starts_with_ignoring_case(line, name)) return false;
  return line[name.size()] == ':' || line[name.size()] == ';';
}

// "Proxy-Authorization: Basic ..." for credentials in the proxy's URL; the
// encoded length is taken before percent-decoding, so it is never too small.
std::size_t proxy_authorization_size(std::string_view proxy) {
  if (const auto scheme = proxy.find("://"); scheme != std::string_view::npos) proxy.remove_prefix(scheme + 3);
  proxy = proxy.substr(0, proxy.find('/'));
  const auto at = proxy.rfind('@');
  if (at == std::string_view::npos) return 0;
  return std::string_view("Proxy-Authorization: Basic ").size() + 4 * ((at + 2) / 3) + kCrlf.size();
}

}  // namespace

std::size_t request_head_size(const ExchangePlan& plan, const url::Url& target) {
  const std::string host = url::host_text(target);
  const bool absolute_form = plan.proxy && target.scheme == "http";
  const std::size_t origin_length = target.scheme.size() + 3 + host.size();
  const std::size_t request_target = absolute_form ? plan.url.size() : plan.url.size() - origin_length;

  std::size_t size = plan.method.text.size() + 1 + request_target + std::string_view(" HTTP/1.1").size() + kCrlf.size();
  size += std::string_view("Host: ").size() + host.size() + kCrlf.size();
  bool has_content_length = false;
  for (const auto& line : plan.header_lines) {
    if (line.find(':') == line.size() - 1) continue;  // "Name:" keeps curl's own header out; nothing is sent
    size += line.size() + kCrlf.size();
    has_content_length = has_content_length || starts_with_name(line, "content-length");
  }
  if (absolute_form) size += proxy_authorization_size(*plan.proxy);
  if (plan.body) {
    if (!has_content_length) {
      size += std::string_view("Content-Length: ").size() + std::to_string(plan.body->size()).size() + kCrlf.size();
    }
    if (plan.body->size() < kInlineBodyLimit) size += plan.body->size();
  }
  return size + kCrlf.size();
}

}  // namespace kova_lib::proxy
