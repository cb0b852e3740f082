/*
 * Checks the URL host parser against conformance data and hand-picked cases, always by parsing a
 * whole URL with parse_url and reading the host back through hostname. Rows from the IDNA table
 * are wrapped into https URLs after characters that would end the host are percent-encoded.
 * All-ASCII rows that the data marks as failures get their expected result from a local rule that
 * only lowercases and rejects forbidden code points. The toascii rows skip a fixed list of inputs
 * and assert that those inputs still differ, so a stale entry fails the test. Further cases cover
 * control code points, UTS #46 behaviour, overlong labels and names, and the wording of refusal
 * messages.
 */
#include "proxy/url/host.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "encoding/ascii.hpp"
#include "proxy/url/url.hpp"
#include "test_data.hpp"

namespace kova_lib::proxy::url {
namespace {

// The host that `https://{host}/x` parses to, or nullopt when it does not parse.
std::optional<std::string> https_host(const std::string& host) {
  // The https scheme makes the host go through the special-scheme host parser, and the "/x" path
  // gives the host a fixed right boundary.
  auto parsed = parse_url("https://" + host + "/x");
  if (!parsed) return std::nullopt;
  // The whole href must be exactly scheme, host and path, so nothing in the input leaked into a
  // port, userinfo or path.
  EXPECT_EQ(serialize(*parsed), "https://" + hostname(*parsed) + "/x") << host;
  return hostname(*parsed);
}

void expect_href(const std::string& input, const std::string& href) {
  auto parsed = parse_url(input);
  // A fatal assertion here leaves only this helper, not the calling test. The streamed message is
  // evaluated only on failure, so error() is read only when parsing failed.
  ASSERT_TRUE(parsed.ok()) << input << ": " << parsed.error().message;
  EXPECT_EQ(serialize(*parsed), href) << input;
}

// Renders an expected host for failure messages, quoted, or the word failure for nullopt.
std::string show(const std::optional<std::string>& host) { return host ? "'" + *host + "'" : "failure"; }

bool is_ascii(const std::string& text) {
  for (char c : text) {
    // Any byte with the high bit set belongs to a multi-byte UTF-8 sequence, so the input is not
    // pure ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// An all-ASCII domain is only lowercased, and fails on a forbidden domain code point.
std::optional<std::string> ascii_domain(std::string text) {
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // C0 controls and DEL are refused along with the listed characters. The first bad byte ends
    // the scan with nullopt.
    if (byte <= 0x1F || byte == 0x7F || kForbidden.find(c) != std::string_view::npos) return std::nullopt;
    c = fw::ascii::lower(c);
  }
  return text;
}

// Code points that would end the host are percent-encoded, so that they reach the host parser.
std::string encode_host_ending(const std::string& input) {
  // For example, "a:b" becomes "a%3Ab", so the URL parser does not split off "b" as a port and the
  // whole text is handled as the host.
  std::string out;
  for (char c : input) {
    switch (c) {
      case ':': out += "%3A"; break;
      case '/': out += "%2F"; break;
      case '?': out += "%3F"; break;
      case '#': out += "%23"; break;
      case '\\': out += "%5C"; break;
      default: out += c;
    }
  }
  return out;
}

TEST(HostParser, MatchesUnicodeIdnaTestsInTheUrlStandardsSettings) {
  int unicode_rows = 0, ascii_rows = 0;
  for (const auto& c : testing::load_test_data("IdnaTestV2.json")) {
    if (!c.is_object()) continue;
    const std::string input = c["input"].get<std::string>();
    if (input.empty()) continue;  // no URL has an empty special host
    std::optional<std::string> expected;
    if (!c["output"].is_null()) expected = c["output"].get<std::string>();
    // Only ASCII inputs that the data expects to fail are re-derived, and ascii_domain may turn
    // such a row into a success. Non-ASCII rows and ASCII rows with an output are taken as
    // written.
    if (is_ascii(input) && !expected) {
      expected = ascii_domain(input);  // the data predates the ASCII rule (see data/README.md)
      ++ascii_rows;
    } else {
      ++unicode_rows;
    }
    // A nullopt expectation means the whole URL must fail to parse.
    EXPECT_EQ(https_host(encode_host_ending(input)), expected)
        << "input '" << input << "' (" << c.value("comment", "") << ") must give " << show(expected);
  }
  // Reports how many rows were checked each way, so a shift between the two counts is visible in
  // the test log.
  std::printf("IdnaTestV2: %d rows as written, %d all-ASCII rows by the ASCII rule\n", unicode_rows, ascii_rows);
}

// Rows that Unicode 15.1's revision of UTS #46 changed; Debian 12's ICU 72
// implements the revision for Unicode 15.0.
const std::map<std::string, std::string> kIcuUnicodeVersionDifferences = {
    {"\xE1\xBA\x9E.com", "U+1E9E maps to ss before 15.1, to U+00DF from it"},
    {"\xE1\xBA\x9E.foo.com", "U+1E9E maps to ss before 15.1, to U+00DF from it"},
    {"look\xE1\xA0\x8Eout.net", "U+180E is disallowed before 15.1, ignored from it"},
    {"look\xE2\x81\xABout.net", "U+206B is disallowed before 15.1, ignored from it"},
    {"\xD3\x80.com", "U+04C0 is disallowed before 15.1, mapped to U+04CF from it"},
    {"\xE2\x86\x83.com", "U+2183 is disallowed before 15.1, mapped to U+2184 from it"},
    {"\xF0\xAF\xA1\xA8.com", "U+2F868 is disallowed before 15.1, mapped to U+36FC from it"},
};

TEST(HostParser, MatchesWebPlatformTestsToAscii) {
  int checked = 0;
  // Unlike the IDNA rows, these inputs go into the URL without encode_host_ending, so a
  // host-ending character in a row ends the host as it would in a real URL.
  for (const auto& c : testing::load_test_data("toascii.json")) {
    if (!c.is_object()) continue;
    const std::string input = c["input"].get<std::string>();
    std::optional<std::string> expected;
    if (!c["output"].is_null()) expected = c["output"].get<std::string>();
    const auto actual = https_host(input);
    // A listed input must still give a different result. Once the host parser agrees with the
    // data, this assertion fails until the entry is removed. Skipped rows are not counted in
    // checked.
    if (kIcuUnicodeVersionDifferences.count(input)) {
      EXPECT_NE(actual, expected) << "listed as a difference but now matches: '" << input << "'";
      continue;
    }
    ++checked;
    EXPECT_EQ(actual, expected) << "input '" << input << "' must give " << show(expected);
  }
  std::printf("toascii: %d rows checked, %zu left out\n", checked, kIcuUnicodeVersionDifferences.size());
}

TEST(HostParser, NulAndControlCodePointsAreRefusedWhereverTheyHide) {
  using namespace std::string_literals;
  // The s-suffixed literals keep their embedded NUL bytes, which a plain char pointer would cut
  // off. Entries cover percent-encoded and raw controls, space, DEL and %25, in non-ASCII, xn--
  // and plain ASCII hosts.
  const std::string refused[] = {
      "http://127.0.0.1%00.\xC3\xBC.example:8080/echo",
      "http://\xC3\xBC.evil%00.good.com/",
      "http://\xC3\xBC%00/",
      "http://%C3%BC%00.com/",
      "http://xn--tda%00.com/",
      "http://a%00b/",
      "http://a\0b/"s,
      "http://\xC3\xBC\0.de/"s,
      "http://\xC3\xBC%01.de/",
      "http://\xC3\xBC\x01.de/",
      "http://\xC3\xBC%1F.de/",
      "http://\xC3\xBC%7F.de/",
      "http://a%7F/",
      "http://a%09b/",
      "http://\xC3\xBC%0A.de/",
      "http://\xC3\xBC%20.de/",
      "http://\xC3\xBC .de/",
      "https://\xC3\xBC%25.de/",
  };
  for (const std::string& input : refused) {
    auto parsed = parse_url(input);
    // serialize runs only when the URL wrongly parsed, to show what it turned into.
    EXPECT_FALSE(parsed.ok()) << "'" << input << "' parsed as " << (parsed.ok() ? serialize(*parsed) : "");
  }
  // Tabs and newlines anywhere in the input are removed before parsing, as in every URL.
  const std::pair<std::string, std::string> accepted[] = {
      {"http://\xC3\xBC\t.example/", "http://xn--tda.example/"},
      {"http://\xC3\xBC.exam\nple/", "http://xn--tda.example/"},
      {"http://\xC3\xBC.example/", "http://xn--tda.example/"},
  };
  for (const auto& [input, href] : accepted) expect_href(input, href);
}

TEST(HostParser, FollowsUts46NotIdna2008) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://\xE2\x98\x83.net/", "http://xn--n3h.net/"},
      {"https://xn--i-7iq.ws/", "https://xn--i-7iq.ws/"},
      {"https://i\xE2\x9D\xA4.ws/", "https://xn--i-7iq.ws/"},
      {"https://ab--\xC3\xBC.example/", "https://xn--ab---3ra.example/"},
      {"http://-\xC3\xBC.de/", "http://xn----eha.de/"},
      {"http://\xC3\xBC-.de/", "http://xn----dha.de/"},
      {"http://\xC3\xBC..de/", "http://xn--tda..de/"},
  };
  // These cases show symbols, leading or trailing hyphens, hyphens in the third and fourth
  // position and empty labels all accepted and converted.
  for (const auto& [input, href] : cases) expect_href(input, href);
  // Labels and names longer than DNS allows are kept.
  const std::string label(70, 'a');
  auto long_label = parse_url("http://" + label + "\xC3\xBC.de/");
  ASSERT_TRUE(long_label.ok()) << long_label.error().message;
  // The first dot lies past index 63, so a label longer than the 63-octet DNS limit was kept and
  // not refused.
  EXPECT_GT(hostname(*long_label).find('.'), 63u);
  auto long_name = parse_url("http://" + std::string(300, 'b') + ".\xC3\xBC/");
  ASSERT_TRUE(long_name.ok()) << long_name.error().message;
  // The 300-character label passes through untouched, and only the non-ASCII label is converted.
  EXPECT_EQ(hostname(*long_name), std::string(300, 'b') + ".xn--tda");
}

TEST(HostParser, RefusalSaysWhy) {
  // The literal is split so that the following 'b' is not read as another hex digit of the escape.
  EXPECT_EQ(parse_url("http://a\xE2\x80\x8D" "b.\xC3\xBC/").error().message,
            "invalid international domain name: a zero-width joiner or non-joiner out of place");
  EXPECT_EQ(parse_url("http://xn--a.\xC3\xBC/").error().message,
            "invalid international domain name: an xn-- label that does not decode to a valid label");
  EXPECT_EQ(parse_url("http://\xEF\xBF\xBD.com/").error().message,
            "invalid international domain name: a code point that is not allowed");
  // A percent-encoded NUL is refused with the generic domain-character message, not one of the
  // international-domain-name messages.
  EXPECT_EQ(parse_url("http://\xC3\xBC%00/").error().message, "invalid domain character");
}

}  // namespace
}  // namespace kova_lib::proxy::url
