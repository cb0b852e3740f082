#include <gtest/gtest.h>

#include <string>

#include "proxy/header_check.hpp"
#include "proxy/http_method.hpp"

namespace kova_lib::proxy {
namespace {

TEST(HttpMethod, StandardMethodsOnlyInUpperCase) {
  const std::pair<const char*, MethodKind> standard[] = {
      {"GET", MethodKind::Get},         {"PUT", MethodKind::Put},         {"POST", MethodKind::Post},
      {"HEAD", MethodKind::Head},       {"PATCH", MethodKind::Patch},     {"TRACE", MethodKind::Trace},
      {"DELETE", MethodKind::Delete},   {"OPTIONS", MethodKind::Options}, {"CONNECT", MethodKind::Connect},
  };
  for (const auto& [text, kind] : standard) {
    auto method = parse_http_method(text);
    ASSERT_TRUE(method.ok()) << text;
    EXPECT_EQ(method->kind, kind) << text;
    EXPECT_EQ(method->text, text);
  }
  for (const char* text : {"get", "Post", "hEAD", "PROPFIND", "M-SEARCH", "!#$%&'*+-.^_`|~09az", "X"}) {
    auto method = parse_http_method(text);
    ASSERT_TRUE(method.ok()) << text;
    EXPECT_EQ(method->kind, MethodKind::Extension) << text;
    EXPECT_EQ(method->text, text) << "sent exactly as written";
  }
  EXPECT_TRUE(parse_http_method(std::string(100000, 'M')).ok()) << "no length limit";
}

TEST(HttpMethod, RefusesEmptyAndNonTokenText) {
  for (std::string text : {std::string(), std::string("GET "), std::string("G T"), std::string("GET\n"),
                           std::string("(GET)"), std::string("GÉT"), std::string("a:b"), std::string("x\0y", 3)}) {
    EXPECT_FALSE(parse_http_method(text).ok()) << text;
  }
}

TEST(HeaderName, TokenOfAtMost65535CharactersLowerCased) {
  auto name = normalize_header_name("X-Custom_Header.~1");
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(*name, "x-custom_header.~1");
  EXPECT_TRUE(normalize_header_name(std::string(kMaxHeaderNameLength, 'a')).ok());
  for (std::string bad : {std::string(), std::string(kMaxHeaderNameLength + 1, 'a'), std::string("a b"),
                          std::string("a:b"), std::string("a\tb"), std::string("ä"), std::string("a\r\n")}) {
    EXPECT_FALSE(normalize_header_name(bad).ok()) << bad.substr(0, 10);
  }
}

TEST(HeaderValue, ForbidsControlBytesButTab) {
  for (std::string good : {std::string(), std::string("a\tb"), std::string(" x "), std::string("caf\xC3\xA9"),
                           std::string("\x80\xFF"), std::string("~!\"")}) {
    EXPECT_TRUE(is_valid_header_value(good)) << good;
  }
  for (int byte = 0; byte < 0x20; ++byte) {
    if (byte == '\t') continue;
    EXPECT_FALSE(is_valid_header_value(std::string("a") + static_cast<char>(byte))) << byte;
  }
  EXPECT_FALSE(is_valid_header_value("a\x7F"));
}

}  // namespace
}  // namespace kova_lib::proxy
