#include "proxy/forwarder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "encoding/ascii.hpp"
#include "proxy/exchange_plan.hpp"
#include "proxy/request_head.hpp"
#include "test_certificates.hpp"
#include "test_server.hpp"

namespace kova_lib::proxy {
namespace {

using testing::NodeServer;
using testing::server_script;
using testing::NoProxyEnvironment;
using testing::ScopedEnv;
using testing::TestCertificates;

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// A server path that answers 302 with exactly these Location bytes.
std::string redirect_to(std::string_view location) { return "/location?hex=" + hex(location); }

class Forwarder : public ::testing::Test {
 protected:
  NoProxyEnvironment no_proxy_;
  NodeServer server_{server_script("http_server.js")};

  fw::Result<ProxyResponse> call(std::string method, std::string url,
                                 std::vector<std::pair<std::string, std::string>> headers = {},
                                 std::optional<std::string> body = std::nullopt) {
    return forward(ProxyRequest{std::move(method), std::move(url), std::move(headers), std::move(body)});
  }

  // What the server saw of one request sent to /echo.
  fw::Json echo(std::string method, std::vector<std::pair<std::string, std::string>> headers = {},
                std::optional<std::string> body = std::nullopt) {
    auto response = call(std::move(method), server_.url("/echo"), std::move(headers), std::move(body));
    EXPECT_TRUE(response.ok()) << response.error().message;
    if (!response.ok()) return fw::Json::object();
    EXPECT_EQ(response->status, 200);
    return fw::Json::parse(response->body);
  }

  // Connections the server accepted so far.
  int connections() {
    auto response = call("GET", server_.url("/connections"));
    EXPECT_TRUE(response.ok()) << response.error().message;
    return response.ok() ? std::stoi(response->body) : -1;
  }

  static std::vector<std::string> values_of(const fw::Json& echoed, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& header : echoed["headers"]) {
      if (fw::ascii::lowered(header[0].get<std::string>()) == name) values.push_back(header[1].get<std::string>());
    }
    std::sort(values.begin(), values.end());
    return values;
  }
};

TEST_F(Forwarder, MethodsGoOutExactlyAsWritten) {
  for (const char* method : {"get", "Post", "PURGE", "DELETE"}) {
    EXPECT_EQ(echo(method)["method"], method);
  }
}

TEST_F(Forwarder, InvalidMethodIsRefusedBeforeAnyConnection) {
  auto response = call("GE T", server_.url("/echo"));
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().message.starts_with("Invalid HTTP method 'GE T': ")) << response.error().message;
  EXPECT_FALSE(call("", server_.url("/echo")).ok());
  EXPECT_EQ(connections(), 0);
}

TEST_F(Forwarder, InvalidHeaderFailsTheRequestAndNothingIsSent) {
  const std::string url = server_.url("/echo");
  const std::vector<std::pair<std::string, std::string>> bad[] = {
      {{"x-ok", "1"}, {"x-bad", "line\nfeed"}},
      {{"bad name", "1"}},
  };
  for (const auto& headers : bad) {
    auto response = call("POST", url, headers, std::string("body"));
    ASSERT_FALSE(response.ok());
    EXPECT_TRUE(response.error().message.starts_with("Request to " + url + " failed: ")) << response.error().message;
  }
  EXPECT_EQ(connections(), 0);
}

TEST_F(Forwarder, OnlyHttpAndHttpsUrlsAreReached) {
  for (const std::string& url : {"ftp://127.0.0.1:" + std::to_string(server_.port()) + "/echo",
                                "127.0.0.1:" + std::to_string(server_.port()) + "/echo", std::string("example.com/x"),
                                std::string(" HTTP://[::1/ ")}) {
    auto response = call("GET", url);
    ASSERT_FALSE(response.ok()) << url;
    EXPECT_TRUE(response.error().message.starts_with("Request to " + url + " failed: ")) << response.error().message;
  }
  EXPECT_EQ(connections(), 0);
}

TEST_F(Forwarder, EveryStatusResolvesWithItsBody) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"/status/500?body=boom", 500, "boom"},
      {"/status/404?body=nope", 404, "nope"},
      {"/status/204", 204, ""},
      {"/status/200", 200, ""},
  };
  for (const auto& [path, status, body] : cases) {
    auto response = call("GET", server_.url(path));
    ASSERT_TRUE(response.ok()) << path << ": " << response.error().message;
    EXPECT_EQ(response->status, status) << path;
    EXPECT_EQ(response->body, body) << path;
  }
}

TEST_F(Forwarder, BodyDecodedByCharsetAndByteOrderMark) {
  const struct {
    const char* name;
    const char* content_type_hex;  // nullptr: no Content-Type
    const char* body_hex;
    const char* text;
  } cases[] = {
      {"ISO-8859-1 as windows-1252", "746578742f706c61696e3b20636861727365743d49534f2d383835392d31", "80e9",
       "\xE2\x82\xAC\xC3\xA9"},
      {"FF FE selects UTF-16LE", "746578742f706c61696e3b20636861727365743d49534f2d383835392d31", "fffe4100b920", "A\xE2\x82\xB9"},
      {"unknown label is UTF-8", "746578742f706c61696e3b20636861727365743d6e6f2d73756368", "c3a9", "\xC3\xA9"},
      // text/plain; charset=latin1; x=é  (é in UTF-8): not visible ASCII, so UTF-8
      {"non-ASCII Content-Type is UTF-8", "746578742f706c61696e3b20636861727365743d6c6174696e313b20783dc3a9", "c3a9",
       "\xC3\xA9"},
      {"invalid UTF-8 becomes U+FFFD", nullptr, "61ff62", "a\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    std::string path = std::string("/bytes?hex=") + c.body_hex;
    if (c.content_type_hex) path += std::string("&ct=") + c.content_type_hex;
    auto response = call("GET", server_.url(path));
    ASSERT_TRUE(response.ok()) << c.name << ": " << response.error().message;
    EXPECT_EQ(response->body, c.text) << c.name;
  }
}

TEST_F(Forwarder, FollowsTenRedirectsButNotEleven) {
  auto ten = call("GET", server_.url("/redirect/10"));
  ASSERT_TRUE(ten.ok()) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "arrived");
  const std::string eleven = server_.url("/redirect/11");
  auto failed = call("GET", eleven);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Request to " + eleven + " failed: Maximum (10) redirects followed");
}

TEST_F(Forwarder, OnlyRedirectStatusesAreFollowed) {
  for (int status : {300, 301, 302, 303, 304, 305, 306, 307, 308, 399}) {
    auto response = call("GET", server_.url("/status/" + std::to_string(status) + "?location=/redirect/0&body=own"));
    ASSERT_TRUE(response.ok()) << status << ": " << response.error().message;
    if (is_redirect_status(status)) {
      EXPECT_EQ(response->status, 200) << status;
      EXPECT_EQ(response->body, "arrived") << status;
    } else {
      EXPECT_EQ(response->status, status);
      EXPECT_EQ(response->body, status == 304 ? "" : "own") << status;
    }
  }
}

TEST_F(Forwarder, RedirectKeepsOrDropsMethodAndBodyAsBrowsersDo) {
  const struct {
    const char* method;
    int status;
    const char* method_after;
    const char* body_after;
  } cases[] = {
      {"POST", 301, "GET", ""},       {"POST", 302, "GET", ""},      {"POST", 303, "GET", ""},
      {"POST", 307, "POST", "data"},  {"POST", 308, "POST", "data"}, {"PUT", 302, "PUT", "data"},
      {"PUT", 303, "GET", ""},        {"purge", 307, "purge", "data"},
  };
  for (const auto& c : cases) {
    const std::string path = "/status/" + std::to_string(c.status) + "?location=/echo";
    auto response = call(c.method, server_.url(path), {{"Content-Type", "text/plain"}}, std::string("data"));
    ASSERT_TRUE(response.ok()) << c.method << " " << c.status << ": " << response.error().message;
    const auto echoed = fw::Json::parse(response->body);
    EXPECT_EQ(echoed["method"], c.method_after) << c.method << " " << c.status;
    EXPECT_EQ(echoed["body"], c.body_after) << c.method << " " << c.status;
    const bool has_body = std::string(c.body_after) == "data";
    EXPECT_EQ(values_of(echoed, "content-length"), has_body ? std::vector<std::string>{"4"} : std::vector<std::string>{})
        << c.method << " " << c.status;
  }
}

TEST_F(Forwarder, CredentialsGoOnlyToThePagesOrigin) {
  NodeServer other(server_script("http_server.js"), {"127.0.0.2"}, "127.0.0.2");
  const std::string port = std::to_string(server_.port());
  const std::vector<std::pair<std::string, std::string>> headers{{"Cookie", "s=1"}, {"X-Other", "kept"}};
  const std::string same = "http://u:pw@127.0.0.1:" + port + redirect_to("/echo");
  auto kept = call("GET", same, headers);
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  const auto at_origin = fw::Json::parse(kept->body);
  EXPECT_EQ(values_of(at_origin, "authorization"), std::vector<std::string>{"Basic dTpwdw=="});
  EXPECT_EQ(values_of(at_origin, "cookie"), std::vector<std::string>{"s=1"});

  for (const std::string& elsewhere : {other.url("/echo"), "http://localhost:" + port + "/echo"}) {
    auto moved = call("GET", "http://u:pw@127.0.0.1:" + port + redirect_to(elsewhere), headers);
    ASSERT_TRUE(moved.ok()) << moved.error().message;
    const auto away = fw::Json::parse(moved->body);
    EXPECT_TRUE(values_of(away, "authorization").empty()) << elsewhere << ": " << away.dump();
    EXPECT_TRUE(values_of(away, "cookie").empty()) << elsewhere << ": " << away.dump();
    EXPECT_EQ(values_of(away, "x-other"), std::vector<std::string>{"kept"}) << elsewhere;
  }
}

TEST_F(Forwarder, RedirectToAnUnusableLocationFails) {
  const std::string port = std::to_string(server_.port());
  for (const std::string& location :
       {"ftp://127.0.0.1:" + port + "/echo", "http://127.0.0.1%00.\xC3\xBC.example:" + port + "/echo",
        std::string("http://\xC3\xBC.evil%00.good.com/"), std::string("http://[::1/")}) {
    const std::string url = server_.url(redirect_to(location));
    auto response = call("GET", url);
    ASSERT_FALSE(response.ok()) << location << " gave " << response->status << " " << response->body;
    EXPECT_TRUE(response.error().message.starts_with("Request to " + url + " failed: ")) << response.error().message;
  }
  EXPECT_EQ(connections(), 4) << "nothing was sent after the redirects";
}

TEST_F(Forwarder, NulInTheHostFailsBeforeAnyConnection) {
  const std::string port = std::to_string(server_.port());
  for (const std::string& url : {"http://127.0.0.1%00.\xC3\xBC.example:" + port + "/echo",
                                std::string("http://\xC3\xBC.evil%00.good.com/"),
                                "http://127.0.0.1%00:" + port + "/echo"}) {
    auto response = call("GET", url);
    ASSERT_FALSE(response.ok()) << url;
    EXPECT_TRUE(response.error().message.starts_with("Request to " + url + " failed: ")) << response.error().message;
  }
  EXPECT_EQ(connections(), 0);
}

// The estimate of curl's request buffer is exact at the limit: a head of the
// limit goes out, one byte more is refused with the limit, not "Out of memory".
TEST_F(Forwarder, RequestHeadUpToTheClientsLimitIsSentAndBeyondItRefused) {
  const std::string url = server_.url("/echo");
  auto padded = [&](std::size_t pad) {
    return ProxyRequest{"PUT", url, {{"x-pad", std::string(pad, 'p')}}, std::string("small body")};
  };
  const ProxyRequest probe = padded(1);
  auto checked = check_request(probe, *parse_http_method("PUT"));
  ASSERT_TRUE(checked.ok());
  auto plan = plan_exchange(*checked, first_hop(*checked), [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(plan.ok());
  const std::size_t pad = 1 + kMaxRequestHead - request_head_size(*plan, checked->url);

  const auto at_limit = forward(padded(pad));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message.substr(0, 300);
  const auto echoed = fw::Json::parse(at_limit->body);
  EXPECT_EQ(values_of(echoed, "x-pad"), std::vector<std::string>{std::string(pad, 'p')});
  EXPECT_EQ(echoed["body"], "small body");

  const int before = connections();
  const auto over = forward(padded(pad + 1));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "Request to " + url + " failed: the request head would be " +
                                      std::to_string(kMaxRequestHead + 1) +
                                      " bytes, more than the HTTP client's limit of " +
                                      std::to_string(kMaxRequestHead) + " bytes");
  const std::string big(1100 * 1000, 'a');
  for (const ProxyRequest& request : {ProxyRequest{big, url, {}, std::nullopt},
                                      ProxyRequest{"GET", url, {{"x-big", big}}, std::nullopt},
                                      ProxyRequest{"GET", url + "?" + std::string(8 * 1000 * 1000, 'q'), {}, std::nullopt}}) {
    const auto refused = forward(request);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.starts_with("Request to " + request.url + " failed: the request head would be "))
        << refused.error().message.substr(0, 300);
  }
  EXPECT_EQ(connections(), before + 1) << "only the connections() call itself";
}

TEST_F(Forwarder, SendsThePageHeadersAndNothingOfItsOwn) {
  const auto plain = echo("GET", {{"X-Dup", "1"}, {"x-dup", "2"}, {"Empty", ""}});
  EXPECT_EQ(values_of(plain, "x-dup"), (std::vector<std::string>{"1", "2"})) << plain.dump();
  EXPECT_EQ(values_of(plain, "empty"), std::vector<std::string>{""});
  EXPECT_EQ(values_of(plain, "accept"), std::vector<std::string>{"*/*"});
  for (const char* absent : {"user-agent", "accept-encoding", "content-type", "expect", "authorization"}) {
    EXPECT_TRUE(values_of(plain, absent).empty()) << absent << " in " << plain.dump();
  }
  const auto own_accept = echo("GET", {{"ACCEPT", "text/plain"}, {"Accept-Encoding", "gzip"}});
  EXPECT_EQ(values_of(own_accept, "accept"), std::vector<std::string>{"text/plain"});
  EXPECT_EQ(values_of(own_accept, "accept-encoding"), std::vector<std::string>{"gzip"});
}

TEST_F(Forwarder, BodyGoesAsUtf8BytesWithoutContentType) {
  const auto echoed = echo("PATCH", {}, std::string("\xE2\x82\xB9 ok"));
  EXPECT_EQ(echoed["body"], "\xE2\x82\xB9 ok");
  EXPECT_EQ(values_of(echoed, "content-length"), std::vector<std::string>{"6"});
  EXPECT_TRUE(values_of(echoed, "content-type").empty());
  const auto typed = echo("POST", {{"Content-Type", "application/json"}}, std::string("{}"));
  EXPECT_EQ(values_of(typed, "content-type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(echo("PUT", {}, std::string())["body"], "");
}

TEST_F(Forwarder, UrlCredentialsArriveAsBasicAuthorization) {
  auto response = call("GET", "http://user:pa%20ss@127.0.0.1:" + std::to_string(server_.port()) + "/echo");
  ASSERT_TRUE(response.ok()) << response.error().message;
  const auto echoed = fw::Json::parse(response->body);
  EXPECT_EQ(values_of(echoed, "authorization"), std::vector<std::string>{"Basic dXNlcjpwYSBzcw=="});
  EXPECT_EQ(echoed["target"], "/echo");
}

TEST_F(Forwarder, BodyCutShortIsAReadFailure) {
  auto response = call("GET", server_.url("/truncated"));
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().message.starts_with("Failed to read response body: ")) << response.error().message;
}

TEST_F(Forwarder, UnreachableServerFailsTheRequest) {
  const std::string url = server_.url("/echo");
  server_.stop();
  auto response = call("GET", url);
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().message.starts_with("Request to " + url + " failed: ")) << response.error().message;
}

TEST_F(Forwarder, UpperCaseHttpProxyIsHonoured) {
  NodeServer proxy(server_script("forward_proxy.js"));
  const std::string proxy_url = proxy.url("");
  {
    ScopedEnv http_proxy("HTTP_PROXY", proxy_url.c_str());
    const auto proxied = echo("GET");
    EXPECT_EQ(values_of(proxied, "x-forwarded-by"), std::vector<std::string>{"kova-test-proxy"});
    EXPECT_TRUE(values_of(proxied, "proxy-connection").empty()) << proxied.dump();
    ScopedEnv no_proxy("NO_PROXY", "127.0.0.1");
    EXPECT_TRUE(values_of(echo("GET"), "x-forwarded-by").empty());
  }
  EXPECT_TRUE(values_of(echo("GET"), "x-forwarded-by").empty());
}

// With no_proxy naming 127.0.0.1, a chain that crosses between 127.0.0.1 and
// 127.0.0.2 goes through the proxy exactly for the 127.0.0.2 hops.
TEST_F(Forwarder, ProxyIsChosenAgainForEveryHopOfARedirectChain) {
  NodeServer other(server_script("http_server.js"), {"127.0.0.2"}, "127.0.0.2");
  NodeServer proxy(server_script("forward_proxy.js"));
  ScopedEnv http_proxy("http_proxy", proxy.url("").c_str());
  ScopedEnv no_proxy("no_proxy", "127.0.0.1");
  auto proxied = [&] {
    auto answer = call("GET", proxy.url("/proxied"));  // 127.0.0.1: not through the proxy itself
    EXPECT_TRUE(answer.ok()) << answer.error().message;
    return answer.ok() ? answer->body : std::string();
  };

  const std::string to_direct = other.url(redirect_to(server_.url("/echo")));
  auto direct_end = call("GET", to_direct);
  ASSERT_TRUE(direct_end.ok()) << direct_end.error().message;
  EXPECT_TRUE(values_of(fw::Json::parse(direct_end->body), "x-forwarded-by").empty()) << direct_end->body;
  EXPECT_EQ(proxied(), to_direct);

  const std::string to_proxied = server_.url(redirect_to(other.url("/echo")));
  auto proxied_end = call("GET", to_proxied);
  ASSERT_TRUE(proxied_end.ok()) << proxied_end.error().message;
  EXPECT_EQ(values_of(fw::Json::parse(proxied_end->body), "x-forwarded-by"),
            std::vector<std::string>{"kova-test-proxy"});
  EXPECT_EQ(proxied(), to_direct + "\n" + other.url("/echo"));
}

class ForwarderTls : public ::testing::Test {
 protected:
  NoProxyEnvironment no_proxy_;
  TestCertificates certificates_;
};

TEST_F(ForwarderTls, TrustsTheSystemStoreOnly) {
  NodeServer self_signed(server_script("https_server.js"), {certificates_.self_signed_key(), certificates_.self_signed_certificate()});
  const std::string url = self_signed.url("/", "https");
  auto refused = forward({"GET", url, {}, std::nullopt});
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().message.starts_with("Request to " + url + " failed: ")) << refused.error().message;

  NodeServer signed_by_ca(server_script("https_server.js"), {certificates_.server_key(), certificates_.server_certificate()});
  const std::string ca_url = signed_by_ca.url("/", "https");
  EXPECT_FALSE(forward({"GET", ca_url, {}, std::nullopt}).ok()) << "the test CA is not trusted yet";
  // OpenSSL reads the system store's location from SSL_CERT_FILE when it is set.
  ScopedEnv trust("SSL_CERT_FILE", certificates_.ca_certificate().c_str());
  auto accepted = forward({"GET", ca_url, {}, std::nullopt});
  ASSERT_TRUE(accepted.ok()) << accepted.error().message;
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(accepted->body, "secure hello");
}

}  // namespace
}  // namespace kova_lib::proxy
