#include "proxy/url/url.hpp"

#include <gtest/gtest.h>

#include <map>

#include "test_data.hpp"

namespace kova_lib::proxy::url {
namespace {

std::string describe(const Url& url) {
  return serialize(url);
}

TEST(UrlParser, MatchesWebPlatformTestsWithoutBase) {
  const fw::Json cases = testing::load_test_data("urltestdata.json");
  int checked = 0;
  for (const auto& c : cases) {
    if (!c.is_object() || !c.contains("base") || !c["base"].is_null()) continue;
    const std::string input = c["input"].get<std::string>();
    auto parsed = parse_url(input);
    ++checked;
    std::string problem;
    if (c.value("failure", false)) {
      if (parsed.ok()) problem = "parsed as " + describe(*parsed) + " but must fail";
    } else if (!parsed.ok()) {
      problem = "failed (" + parsed.error().message + ") but must be " + c["href"].get<std::string>();
    } else {
      const std::pair<const char*, std::string> parts[] = {
          {"href", serialize(*parsed)},       {"protocol", protocol(*parsed)}, {"username", parsed->username},
          {"password", parsed->password},     {"host", host_text(*parsed)},    {"hostname", hostname(*parsed)},
          {"port", port_text(*parsed)},       {"pathname", pathname(*parsed)}, {"search", search(*parsed)},
          {"hash", hash(*parsed)},
      };
      for (const auto& [key, actual] : parts) {
        if (c.contains(key) && c[key].get<std::string>() != actual) {
          problem += std::string(key) + " is '" + actual + "', expected '" + c[key].get<std::string>() + "'; ";
        }
      }
    }
    EXPECT_TRUE(problem.empty()) << "input '" << input << "': " << problem;
  }
  EXPECT_GT(checked, 500);
}

TEST(UrlParser, SerializesWithoutCredentialsOrFragmentOnRequest) {
  auto url = parse_url("HTTPS://us%65r:p%40ss@EXAMPLE.com:443/a/../b?q=1#frag");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(serialize(*url), "https://us%65r:p%40ss@example.com/b?q=1#frag");
  EXPECT_EQ(serialize(*url, {.include_credentials = false, .include_fragment = false}),
            "https://example.com/b?q=1");
}

TEST(UrlParser, FailureSaysWhy) {
  EXPECT_EQ(parse_url("example.com/x").error().message, "relative URL without a base");
  EXPECT_EQ(parse_url("http://a:99999/").error().message, "invalid port number");
  EXPECT_EQ(parse_url("http://[::1/").error().message, "invalid IPv6 address");
}

}  // namespace
}  // namespace kova_lib::proxy::url
