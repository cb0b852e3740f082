/*
 * Table-driven test of select_proxy, which chooses a proxy URL from an environment for a given
 * scheme and host, or nullopt for a direct connection. Each row's variables are turned into an
 * environment by environment_of. The rows pin down the lookup order: lower case before upper case,
 * an empty lower-case value counting as unset, and the scheme's own variable before ALL_PROXY.
 * They also pin down NO_PROXY matching by exact host, subdomain, leading dot, case, star, IPv4 and
 * IPv6 address, and prefix length. A set no_proxy replaces NO_PROXY entirely.
 */
#include "proxy/proxy_selection.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/environment.hpp"

namespace kova_lib::proxy {
namespace {

using kova_test::environment_of;

// One table row. env holds the only variables visible to select_proxy, and proxy is the expected
// choice, with nullopt meaning no proxy.
struct SelectCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* scheme;
  const char* host;
  std::optional<std::string> proxy;
};

TEST(ProxySelection, ReadsTheEnvironmentLikeCurlButWithUpperCaseHttpProxy) {
  // In the no_proxy row, "other" shadows NO_PROXY's "h", so h still uses p:1. The IPv6 rows pass
  // the host in brackets while the NO_PROXY entries are bare.
  const SelectCase cases[] = {
      {"nothing set", {}, "http", "example.com", std::nullopt},
      {"upper-case HTTP_PROXY", {{"HTTP_PROXY", "http://p:1"}}, "http", "example.com", "http://p:1"},
      {"lower-case http_proxy", {{"http_proxy", "http://p:2"}}, "http", "example.com", "http://p:2"},
      {"lower case wins", {{"http_proxy", "lo:1"}, {"HTTP_PROXY", "up:1"}}, "http", "h", "lo:1"},
      {"empty lower case is unset", {{"http_proxy", ""}, {"HTTP_PROXY", "up:1"}}, "http", "h", "up:1"},
      {"http proxy is not for https", {{"HTTP_PROXY", "p:1"}}, "https", "h", std::nullopt},
      {"HTTPS_PROXY", {{"HTTPS_PROXY", "s:1"}, {"http_proxy", "p:1"}}, "https", "h", "s:1"},
      {"https_proxy wins", {{"https_proxy", "s:2"}, {"HTTPS_PROXY", "s:1"}}, "https", "h", "s:2"},
      {"ALL_PROXY as fallback", {{"ALL_PROXY", "a:1"}}, "https", "h", "a:1"},
      {"all_proxy wins", {{"all_proxy", "a:2"}, {"ALL_PROXY", "a:1"}}, "http", "h", "a:2"},
      {"scheme entry before ALL_PROXY", {{"ALL_PROXY", "a:1"}, {"HTTP_PROXY", "p:1"}}, "http", "h", "p:1"},
      {"NO_PROXY exact", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "example.com"}}, "http", "example.com", std::nullopt},
      {"NO_PROXY subdomain", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "a.b, example.com"}}, "http", "x.example.com",
       std::nullopt},
      {"NO_PROXY leading dot", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", ".example.com"}}, "http", "example.com",
       std::nullopt},
      {"NO_PROXY is no suffix match", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "example.com"}}, "http",
       "badexample.com", "p:1"},
      {"NO_PROXY case-insensitive", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "EXAMPLE.com"}}, "http", "example.com",
       std::nullopt},
      {"NO_PROXY star", {{"ALL_PROXY", "a:1"}, {"NO_PROXY", "*"}}, "https", "anything", std::nullopt},
      {"no_proxy wins", {{"HTTP_PROXY", "p:1"}, {"no_proxy", "other"}, {"NO_PROXY", "h"}}, "http", "h", "p:1"},
      {"NO_PROXY IPv4", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "127.0.0.1"}}, "http", "127.0.0.1", std::nullopt},
      {"NO_PROXY CIDR", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "10.0.0.0/8"}}, "http", "10.2.3.4", std::nullopt},
      {"NO_PROXY CIDR miss", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "10.0.0.0/8"}}, "http", "11.2.3.4", "p:1"},
      {"NO_PROXY IPv6", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "::1"}}, "http", "[::1]", std::nullopt},
      {"NO_PROXY IPv6 prefix", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "fe80::/16"}}, "http", "[fe80::1]",
       std::nullopt},
      {"NO_PROXY blank separated", {{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "a.test b.test"}}, "http", "b.test",
       std::nullopt},
  };
  for (const auto& c : cases) {
    // The row name tags any mismatch, because the loop keeps going after a failure.
    EXPECT_EQ(select_proxy(environment_of(c.env), c.scheme, c.host), c.proxy) << c.name;
  }
}

}  // namespace
}  // namespace kova_lib::proxy
