#include "proxy/exchange_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "proxy/request_head.hpp"
#include "support/environment.hpp"

namespace kova_lib::proxy {
namespace {

// An environment without proxy settings.
fw::EnvironmentLookup no_env() { return kova_test::environment_of({}); }

fw::Result<ExchangePlan> try_plan(const ProxyRequest& request, const fw::EnvironmentLookup& env = no_env()) {
  auto checked = check_request(request, *parse_http_method(request.method));
  if (!checked) return checked.take_error();
  return plan_exchange(*checked, first_hop(*checked), env);
}

ExchangePlan plan_of(const ProxyRequest& request) {
  auto plan = try_plan(request);
  EXPECT_TRUE(plan.ok()) << plan.error().message;
  return plan.ok() ? *plan : ExchangePlan{};
}

std::string plan_error(const ProxyRequest& request) {
  auto plan = try_plan(request);
  return plan.ok() ? "(no error)" : plan.error().message;
}

url::Url url_of(const char* text) { return *url::parse_url(text); }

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
  const ProxyRequest put{"PUT", "http://h/", {}, std::string("{}")};
  const auto plan = plan_of(put);  // the plan's body points into the request
  ASSERT_TRUE(plan.body.has_value());
  EXPECT_EQ(*plan.body, "{}");
  EXPECT_EQ(plan.header_lines, (std::vector<std::string>{"accept: */*", "Content-Type:", "Expect:"}));

  const ProxyRequest post{"POST", "http://h/", {{"content-type", "text/plain"}}, std::string()};
  const auto typed = plan_of(post);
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

TEST(ExchangePlan, ProxyChosenForEachHopsOwnHost) {
  const fw::EnvironmentLookup env =
      kova_test::environment_of({{"HTTP_PROXY", "http://127.0.0.1:3128"}, {"NO_PROXY", "internal.test"}});
  auto checked = check_request({"GET", "http://example.test/", {}, std::nullopt}, *parse_http_method("GET"));
  ASSERT_TRUE(checked.ok());
  const Hop outside = first_hop(*checked);
  EXPECT_EQ(plan_exchange(*checked, outside, env)->proxy, "http://127.0.0.1:3128");
  const Hop inside = redirected_hop(outside, 302, url_of("http://api.internal.test/"));
  EXPECT_FALSE(plan_exchange(*checked, inside, env)->proxy.has_value());
  const Hop outside_again = redirected_hop(inside, 307, url_of("http://other.test/"));
  EXPECT_EQ(plan_exchange(*checked, outside_again, env)->proxy, "http://127.0.0.1:3128");
}

TEST(ExchangePlan, OnlyRedirectStatusesAreFollowed) {
  for (int status = 100; status < 600; ++status) {
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    EXPECT_EQ(is_redirect_status(status), redirect) << status;
  }
}

TEST(ExchangePlan, RedirectTurnsPostsAndSeeOthersIntoBodilessGets) {
  const struct {
    const char* method;
    int status;
    const char* method_after;
    bool body_after;
  } cases[] = {
      {"POST", 301, "GET", false},   {"POST", 302, "GET", false},   {"POST", 303, "GET", false},
      {"POST", 307, "POST", true},   {"POST", 308, "POST", true},   {"PUT", 301, "PUT", true},
      {"PUT", 302, "PUT", true},     {"PUT", 303, "GET", false},    {"DELETE", 303, "GET", false},
      {"post", 302, "post", true},   {"post", 303, "GET", false},   {"GET", 303, "GET", true},
      {"HEAD", 303, "HEAD", false},  {"PATCH", 308, "PATCH", true},
  };
  for (const auto& c : cases) {
    const ProxyRequest request{c.method, "http://h/a", {}, std::string("data")};
    auto checked = check_request(request, *parse_http_method(c.method));
    ASSERT_TRUE(checked.ok());
    const Hop next = redirected_hop(first_hop(*checked), c.status, url_of("http://h/b"));
    const std::string label = std::string(c.method) + " " + std::to_string(c.status);
    EXPECT_EQ(next.method.text, c.method_after) << label;
    EXPECT_EQ(next.body.has_value(), c.body_after) << label;
    if (c.body_after) {
      EXPECT_EQ(*next.body, "data") << label;
    }
    EXPECT_EQ(url::serialize(next.url), "http://h/b") << label;
    const auto plan = plan_exchange(*checked, next, no_env());
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    const bool suppresses = std::count(plan->header_lines.begin(), plan->header_lines.end(), "Content-Type:") > 0;
    EXPECT_EQ(suppresses, c.body_after) << label;
  }
}

TEST(ExchangePlan, CredentialHeadersStayWithThePagesOrigin) {
  auto checked = check_request({"POST",
                                "http://user:pw@h:8080/a",
                                {{"Authorization", "Bearer t"}, {"Cookie", "s=1"}, {"X-Other", "1"}},
                                std::nullopt},
                               *parse_http_method("POST"));
  ASSERT_TRUE(checked.ok());
  const std::vector<std::string> all{"authorization: Basic dXNlcjpwdw==", "authorization: Bearer t", "cookie: s=1",
                                     "x-other: 1"};
  const std::pair<const char*, bool> targets[] = {
      {"http://h:8080/b", true},       {"http://H:8080/other?q", true}, {"http://other@h:8080/", true},
      {"http://h:8081/b", false},      {"https://h:8080/b", false},     {"http://g:8080/b", false},
      {"http://h/b", false},
  };
  for (const auto& [target, same_origin] : targets) {
    const Hop hop = redirected_hop(first_hop(*checked), 307, url_of(target));
    const auto plan = plan_exchange(*checked, hop, no_env());
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    std::vector<std::string> page_lines(plan->header_lines.begin(), plan->header_lines.end() - 3);
    EXPECT_EQ(page_lines, same_origin ? all : std::vector<std::string>{"x-other: 1"}) << target;
  }
}

TEST(ExchangePlan, RequestHeadOverTheClientsLimitIsRefusedWithTheLimit) {
  const std::string limit_text = "more than the HTTP client's limit of " + std::to_string(kMaxRequestHead) + " bytes";
  const std::string big(1100 * 1000, 'a');
  for (const ProxyRequest& request : {ProxyRequest{"GET", "http://h/", {{"x-big", big}}, std::nullopt},
                                      ProxyRequest{big, "http://h/", {}, std::nullopt},
                                      ProxyRequest{"GET", "http://h/?" + big, {}, std::nullopt}}) {
    const std::string error = plan_error(request);
    EXPECT_NE(error.find(limit_text), std::string::npos) << error.substr(0, 200);
  }
  // A large body goes after the head, and the fragment is never sent.
  EXPECT_EQ(plan_error({"POST", "http://h/", {}, std::string(2000 * 1000, 'b')}), "(no error)");
  EXPECT_EQ(plan_error({"GET", "http://h/#" + std::string(9000 * 1000, 'f'), {}, std::nullopt}), "(no error)");
}

TEST(ExchangePlan, RequestHeadCountsWhatCurlWrites) {
  // GET /p?q HTTP/1.1 | Host: h:81 | x: 1 | accept: */* | blank line
  const auto plain = plan_of({"GET", "http://h:81/p?q#f", {{"x", "1"}}, std::nullopt});
  EXPECT_EQ(request_head_size(plain, url_of("http://h:81/p?q")), 19u + 12 + 6 + 13 + 2);
  // Through a proxy the target is the absolute URL; the proxy's credentials add a header.
  ExchangePlan proxied = plain;
  proxied.proxy = "http://u:p@proxy:3128";
  EXPECT_EQ(request_head_size(proxied, url_of("http://h:81/p?q")),
            19u + 12 + 6 + 13 + 2 + std::string_view("http://h:81").size() + 27 + 4 + 2);
  // PUT with a small body: Content-Length and the body itself share the buffer.
  const ProxyRequest put{"PUT", "http://h/", {}, std::string("abc")};
  EXPECT_EQ(request_head_size(plan_of(put), url_of("http://h/")), 16u + 9 + 13 + 19 + 2 + 3);
}

}  // namespace
}  // namespace kova_lib::proxy
