/*
 * Picks the proxy for a request from environment variables and decides whether a NO_PROXY list
 * exempts a host. select_proxy reads the scheme's variable, falls back to the all-proxy one, and
 * consults NO_PROXY through bypasses_proxy only once a proxy is found. bypasses_proxy splits the
 * list into entries. When the host parses as an IP address, each entry is compared as an address
 * with an optional prefix length; otherwise it is compared as a domain suffix.
 */
#include "proxy/proxy_selection.hpp"

#include <arpa/inet.h>

#include <array>
#include <cstring>

#include "encoding/ascii.hpp"

namespace kova_lib::proxy {
namespace {

// Tries the lower-case name first; an unset or empty value falls through to the upper-case name,
// so an empty http_proxy still lets HTTP_PROXY apply.
std::optional<std::string> first_set(const fw::EnvironmentLookup& env, std::string_view lower, std::string_view upper) {
  for (std::string_view name : {lower, upper}) {
    auto value = env(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

// family stays 0 until parse_ip fills it; size() gives the address width in bytes, 4 for AF_INET
// and 16 otherwise.
struct IpAddress {
  int family = 0;
  std::array<unsigned char, 16> bytes{};
  std::size_t size() const { return family == AF_INET ? 4 : 16; }
};

std::optional<IpAddress> parse_ip(std::string_view text) {
  // inet_pton needs a NUL-terminated string, which a string_view does not promise.
  const std::string copy(text);
  IpAddress ip;
  if (inet_pton(AF_INET, copy.c_str(), ip.bytes.data()) == 1) {
    ip.family = AF_INET;
    return ip;
  }
  if (inet_pton(AF_INET6, copy.c_str(), ip.bytes.data()) == 1) {
    ip.family = AF_INET6;
    return ip;
  }
  return std::nullopt;
}

// Compares whole bytes and then a masked final byte. For 20 bits, bytes 0 and 1 are compared fully
// and byte 2 under mask 0xF0.
bool same_prefix(const IpAddress& a, const IpAddress& b, std::size_t bits) {
  for (std::size_t i = 0; i < a.size() && bits > 0; ++i) {
    const std::size_t take = bits >= 8 ? 8 : bits;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - take));
    if ((a.bytes[i] & mask) != (b.bytes[i] & mask)) return false;
    bits -= take;
  }
  return true;
}

bool ip_entry_matches(std::string_view entry, const IpAddress& host) {
  std::size_t bits = host.size() * 8;
  const std::size_t slash = entry.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view digits = entry.substr(slash + 1);
    // At most three digits, so the value cannot overflow; a prefix wider than the host's address,
    // such as /33 for an IPv4 host, rejects the entry.
    if (digits.empty() || digits.size() > 3) return false;
    std::size_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value > bits) return false;
    bits = value;
    entry = entry.substr(0, slash);
  }
  if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
  // An entry of the other address family, or one that is no address at all (a name), never matches
  // an IP host.
  auto address = parse_ip(entry);
  return address && address->family == host.family && same_prefix(*address, host, bits);
}

bool name_entry_matches(std::string_view entry, std::string_view host) {
  if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  if (!entry.empty() && entry.back() == '.') entry.remove_suffix(1);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (entry.empty()) return false;
  if (entry.size() == host.size()) return fw::ascii::equals_ignoring_case(entry, host);
  return entry.size() < host.size() && host[host.size() - entry.size() - 1] == '.' &&
         fw::ascii::equals_ignoring_case(entry, host.substr(host.size() - entry.size()));
}

}  // namespace

bool bypasses_proxy(std::string_view no_proxy, std::string_view host) {
  // Brackets are stripped so that "[::1]" parses as an IPv6 address.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const auto host_ip = parse_ip(host);
  std::size_t pos = 0;
  while (pos < no_proxy.size()) {
    const std::size_t end = no_proxy.find_first_of(", \t", pos);
    const std::string_view entry = no_proxy.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? no_proxy.size() : end + 1;
    // Consecutive separators, as in "a, b", produce empty entries, which are skipped.
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (host_ip ? ip_entry_matches(entry, *host_ip) : name_entry_matches(entry, host)) return true;
  }
  return false;
}

std::optional<std::string> select_proxy(const fw::EnvironmentLookup& env, std::string_view scheme, std::string_view host) {
  auto proxy = scheme == "https" ? first_set(env, "https_proxy", "HTTPS_PROXY")
                                 : first_set(env, "http_proxy", "HTTP_PROXY");
  if (!proxy) proxy = first_set(env, "all_proxy", "ALL_PROXY");
  if (!proxy) return std::nullopt;
  // A host listed in NO_PROXY connects directly even though a proxy is configured.
  if (auto no_proxy = first_set(env, "no_proxy", "NO_PROXY"); no_proxy && bypasses_proxy(*no_proxy, host)) {
    return std::nullopt;
  }
  return proxy;
}

}  // namespace kova_lib::proxy
