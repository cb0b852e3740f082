#include "proxy/exchange_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kova_lib::proxy {
namespace {

EnvLookup no_env() {
  return [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
}

ExchangePlan plan_of(const ProxyRequest& request) {
  auto method = parse_http_method(request.method);
  EXPECT_TRUE(method.ok());
  auto plan = plan_exchange(request, *method, no_env());
  EXPECT_TRUE(plan.ok()) << plan.error().message;
  return plan.ok() ? *plan : ExchangePlan{};
}

std::string plan_error(const ProxyRequest& request) {
  auto plan = plan_exchange(request, *parse_http_method(request.method), no_env());
  return plan.ok() ? "(no error)" : plan.error().message;
}

TEST(ExchangePlan, DefaultsAcceptAndAddsNothingElse) {
  const ProxyRequest request{"GET", "http://Example.COM:80/a/./b/../c?x=1#top", {}, std::nullopt};
  const auto plan = plan_of(request);
  EXPECT_EQ(plan.url, "http://example.com/a/c?x=1");
  EXPECT_EQ(plan.header_lines, std::vector<std::string>{"accept: */*"});
  EXPECT_FALSE(plan.body.has_value());
  EXPECT_FALSE(plan.proxy.has_value());
}

TEST(ExchangePlan, PageHeadersLowerCasedAndAppended) {
  const ProxyRequest request{"GET",
                             "https://h/",
                             {{"Accept", "text/html"}, {"X-Two", "1"}, {"x-two", "2"}, {"Empty", ""}, {"Blank", " \t"}},
                             std::nullopt};
  const auto plan = plan_of(request);
  EXPECT_EQ(plan.header_lines,
            (std::vector<std::string>{"accept: text/html", "x-two: 1", "x-two: 2", "empty;", "blank;"}));
}

TEST(ExchangePlan, CredentialsBecomeBasicAuthorization) {
  const auto plan = plan_of({"GET", "http://Aladdin:open%20sesame@h/p", {}, std::nullopt});
  EXPECT_EQ(plan.url, "http://h/p");
  ASSERT_FALSE(plan.header_lines.empty());
  EXPECT_EQ(plan.header_lines[0], "authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(basic_authorization("user", ""), "Basic dXNlcjo=");
  EXPECT_EQ(basic_authorization("%C3%A9", "p%3Ap"), "Basic w6k6cDpw");
}

TEST(ExchangePlan, BodyKeepsCurlFromAddingContentTypeOrExpect) {
  const auto plan = plan_of({"PUT", "http://h/", {}, std::string("{}")});
  ASSERT_TRUE(plan.body.has_value());
  EXPECT_EQ(*plan.body, "{}");
  EXPECT_EQ(plan.header_lines, (std::vector<std::string>{"accept: */*", "Content-Type:", "Expect:"}));

  const auto typed = plan_of({"POST", "http://h/", {{"content-type", "text/plain"}}, std::string()});
  EXPECT_EQ(typed.header_lines, (std::vector<std::string>{"content-type: text/plain", "accept: */*", "Expect:"}));
  ASSERT_TRUE(typed.body.has_value());
  EXPECT_TRUE(typed.body->empty());

  EXPECT_TRUE(plan_of({"POST", "http://h/", {}, std::nullopt}).body.has_value()) << "a POST states length 0";
  EXPECT_FALSE(plan_of({"HEAD", "http://h/", {}, std::string("x")}).body.has_value());
}

TEST(ExchangePlan, RefusalsInTheOrderUrlHeadersScheme) {
  EXPECT_EQ(plan_error({"GET", "example.com/x", {}, std::nullopt}), "invalid URL: relative URL without a base");
  EXPECT_EQ(plan_error({"GET", "ftp://h/", {{"a b", "1"}}, std::nullopt}),
            "invalid HTTP header name: a character outside the token set");
  EXPECT_EQ(plan_error({"GET", "http://h/", {{"a", "1\n2"}}, std::nullopt}),
            "invalid HTTP header value for `a`");
  EXPECT_EQ(plan_error({"GET", "ftp://h/", {}, std::nullopt}), "URL scheme `ftp` is not supported");
  EXPECT_EQ(plan_error({"GET", "localhost:3001/api", {}, std::nullopt}),
            "URL scheme `localhost` is not supported");
}

TEST(ExchangePlan, ProxyChosenForTheTargetHost) {
  const EnvLookup env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "HTTP_PROXY") return "http://127.0.0.1:3128";
    if (name == "NO_PROXY") return "internal.test";
    return std::nullopt;
  };
  const ProxyRequest outside{"GET", "http://example.test/", {}, std::nullopt};
  const ProxyRequest inside{"GET", "http://api.internal.test/", {}, std::nullopt};
  EXPECT_EQ(plan_exchange(outside, *parse_http_method("GET"), env)->proxy, "http://127.0.0.1:3128");
  EXPECT_FALSE(plan_exchange(inside, *parse_http_method("GET"), env)->proxy.has_value());
}

}  // namespace
}  // namespace kova_lib::proxy
