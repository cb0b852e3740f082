#include "proxy/command.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_resolver.hpp"
#include "test_server.hpp"

namespace kova_lib::proxy {
namespace {

using namespace std::chrono_literals;
using testing::NodeServer;
using testing::server_script;
using testing::NoProxyEnvironment;

using Answer = kova_test::RecordedAnswer;

std::shared_ptr<Answer> start(fw::InvokeBody body) {
  auto call = kova_test::recorded_call("proxy_request", std::move(body));
  start_proxy_request(std::move(call.invoke));
  return call.answer;
}

fw::Json request_to(const std::string& url) {
  return {{"req", {{"method", "GET"}, {"url", url}, {"headers", fw::Json::object()}}}};
}

TEST(ProxyRequestCommand, ArgumentFaultsAreRejectedWithTheArgumentErrorText) {
  const std::pair<fw::InvokeBody, const char*> cases[] = {
      {fw::Json::object(),
       "invalid args `req` for command `proxy_request`: command proxy_request missing required key req"},
      {fw::Json::array(),
       "invalid args `req` for command `proxy_request`: command proxy_request missing required key req"},
      {fw::Bytes{1, 2},
       "invalid args `req` for command `proxy_request`: command proxy_request expected a value for key req but "
       "the IPC call used a bytes payload"},
      {fw::Json{{"req", "GET /"}},
       "invalid args `req` for command `proxy_request`: invalid type: string \"GET /\", expected struct ProxyRequest"},
      {fw::Json{{"req", {{"url", "u"}, {"headers", fw::Json::object()}}}},
       "invalid args `req` for command `proxy_request`: missing field `method`"},
  };
  for (const auto& [body, text] : cases) {
    auto answer = start(body);
    ASSERT_TRUE(answer->wait(10s)) << text;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, fw::Json(text));
  }
}

TEST(ProxyRequestCommand, ResolvesWithStatusAndBodyOrRejectsWithText) {
  NoProxyEnvironment no_proxy;
  NodeServer server(server_script("http_server.js"));
  auto resolved = start(request_to(server.url("/status/500?body=boom")));
  ASSERT_TRUE(resolved->wait(10s));
  EXPECT_TRUE(resolved->ok);
  EXPECT_EQ(resolved->value, (fw::Json{{"status", 500}, {"body", "boom"}}));

  auto rejected = start(fw::Json{{"req", {"GET", "ftp://x/", fw::Json::object(), nullptr}}});
  ASSERT_TRUE(rejected->wait(10s));
  EXPECT_FALSE(rejected->ok);
  ASSERT_TRUE(rejected->value.is_string());
  EXPECT_TRUE(rejected->value.get<std::string>().starts_with("Request to ftp://x/ failed: "));
}

// Overlapping calls, some failing: each answer reaches its own call, once.
TEST(ProxyRequestCommand, OverlappingCallsEachGetTheirOwnAnswer) {
  NoProxyEnvironment no_proxy;
  NodeServer server(server_script("http_server.js"));
  constexpr int kCalls = 60;
  std::vector<std::shared_ptr<Answer>> answers;
  for (int i = 0; i < kCalls; ++i) {
    const std::string url = i % 3 == 2 ? "ftp://call-" + std::to_string(i) + "/"
                                       : server.url("/status/" + std::to_string(400 + i) + "?body=call-" +
                                                    std::to_string(i));
    answers.push_back(start(request_to(url)));
  }
  for (int i = 0; i < kCalls; ++i) {
    auto& answer = answers[static_cast<std::size_t>(i)];
    ASSERT_TRUE(answer->wait(10s)) << "call " << i;
    if (i % 3 == 2) {
      EXPECT_FALSE(answer->ok);
      EXPECT_EQ(answer->value.get<std::string>().rfind("Request to ftp://call-" + std::to_string(i) + "/ failed: ", 0),
                0u)
          << answer->text;
    } else {
      EXPECT_TRUE(answer->ok);
      EXPECT_EQ(answer->value, (fw::Json{{"status", 400 + i}, {"body", "call-" + std::to_string(i)}}));
    }
  }
}

TEST(ProxyRequestCommand, CallsThatNeverGetAnAnswerDelayNoOther) {
  NoProxyEnvironment no_proxy;
  NodeServer server(server_script("http_server.js"));
  std::vector<std::shared_ptr<Answer>> hanging;
  for (int i = 0; i < 20; ++i) hanging.push_back(start(request_to(server.url("/hang"))));
  auto quick = start(request_to(server.url("/echo")));
  ASSERT_TRUE(quick->wait(10s)) << "the 21st call waited for the hanging ones";
  EXPECT_TRUE(quick->ok);
  EXPECT_EQ(quick->value["status"], 200);
  for (const auto& answer : hanging) EXPECT_FALSE(answer->answered);

  // When the server goes, the hanging calls end with the failure text.
  server.stop();
  for (const auto& answer : hanging) {
    ASSERT_TRUE(answer->wait(10s));
    EXPECT_FALSE(answer->ok);
    EXPECT_TRUE(answer->value.get<std::string>().starts_with("Request to ")) << answer->value.dump();
  }
}

}  // namespace
}  // namespace kova_lib::proxy
