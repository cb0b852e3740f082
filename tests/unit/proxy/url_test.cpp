#include "proxy/url/url.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/json_describe.hpp"

namespace kova_lib::proxy::url {
namespace {

fw::Json load(const std::string& name) {
  std::ifstream in(std::string(KOVA_PROXY_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return fw::Json::parse(text.str());
}

// Cases where libidn2's UTS #46 processing differs from the URL Standard's
// settings (which turn off CheckHyphens, UseSTD3ASCIIRules and
// VerifyDnsLength); each with the reason.
const std::map<std::string, std::string> kKnownIdnaDifferences = {
    {"ftp://%e2%98%83", "U+2603 is valid in UTS #46 but disallowed by IDNA2008, which libidn2 also checks"},
    {"https://%e2%98%83", "U+2603 is valid in UTS #46 but disallowed by IDNA2008, which libidn2 also checks"},
    {"file://xn--/p", "libidn2 refuses the empty Punycode label \"xn--\""},
    {"https://xn--/", "libidn2 refuses the empty Punycode label \"xn--\""},
    {"http://a.b.c.xn--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
    {"http://a.b.c.XN--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
    {"http://a.b.c.Xn--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
    {"http://10.0.0.xn--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
    {"http://10.0.0.XN--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
    {"http://10.0.0.xN--pokxncvks", "libidn2 refuses an A-label that decodes to UTS #46 mapped characters"},
};

std::string describe(const Url& url) {
  return serialize(url);
}

TEST(UrlParser, MatchesWebPlatformTestsWithoutBase) {
  const fw::Json cases = load("urltestdata.json");
  std::map<std::string, std::string> differences;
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
    if (!problem.empty()) differences[input] = problem;
  }
  EXPECT_GT(checked, 500);
  for (const auto& [input, problem] : differences) {
    EXPECT_TRUE(kKnownIdnaDifferences.count(input)) << "input '" << input << "': " << problem;
  }
  for (const auto& [input, reason] : kKnownIdnaDifferences) {
    EXPECT_TRUE(differences.count(input)) << "listed as a known difference but now matches: '" << input << "'";
  }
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
