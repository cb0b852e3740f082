// Pure pieces of the shell: semantic versions, the context thread, dispatch.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>

#include "core/semver.hpp"
#include "lib/commands.hpp"
#include "lib/context_thread.hpp"

namespace {

TEST(SemVer, ParsesAndRefuses) {
  struct Case {
    const char* text;
    bool ok;
    fw::SemVer want;
  };
  const Case cases[] = {
      {"2.0.0", true, {2, 0, 0, "", ""}},
      {"10.20.30", true, {10, 20, 30, "", ""}},
      {"1.0.0-alpha.1+build.5", true, {1, 0, 0, "alpha.1", "build.5"}},
      {"1.0.0+0001", true, {1, 0, 0, "", "0001"}},
      {"2.0", false, {}},
      {"2.0.0.0", false, {}},
      {"02.0.0", false, {}},
      {"2.0.0-", false, {}},
      {"2.0.0-01", false, {}},
      {"2.0.0-a..b", false, {}},
      {"v2.0.0", false, {}},
      {"", false, {}},
      {"2.0.x", false, {}},
      {"99999999999999999999.0.0", false, {}},
  };
  for (const Case& c : cases) {
    auto v = fw::parse_semver(c.text);
    EXPECT_EQ(v.ok(), c.ok) << c.text;
    if (v.ok() && c.ok) {
      EXPECT_EQ(*v, c.want) << c.text;
    }
  }
}

TEST(ContextThread, HasAn8MiBStackAndItsName) {
  std::size_t stack = 0;
  char name[16] = {};
  auto r = kova_lib::run_on_context_thread([&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(stack, 8388608u);
  EXPECT_STREQ(name, "gen-app-context");
}

struct Answer {
  bool answered = false;
  bool ok = false;
  std::string text;
};

fw::Invoke call(std::string name, fw::InvokeBody body, std::shared_ptr<Answer> answer) {
  fw::InvokeResolver resolver([answer](bool ok, std::string text) {
    answer->answered = true;
    answer->ok = ok;
    answer->text = std::move(text);
  });
  return fw::Invoke{std::move(name), std::move(body), std::move(resolver), "main"};
}

TEST(DispatchCommand, DeclinedNamesAreLeftUntouched) {
  for (const char* name : {"App_version", "app_version ", "app-version", "appversion", "open_URL", "openurl",
                           "proxy-request", "proxyrequest", "plugin:fs|write_file", ""}) {
    auto answer = std::make_shared<Answer>();
    auto c = call(name, fw::Json::object(), answer);
    EXPECT_FALSE(kova_lib::dispatch_command(c)) << name;
    EXPECT_FALSE(answer->answered) << name;
  }
}

TEST(DispatchCommand, AppVersionWhateverTheArguments) {
  for (fw::InvokeBody body : {fw::InvokeBody(fw::Json::object()), fw::InvokeBody(fw::Json::array({1})),
                              fw::InvokeBody(fw::Bytes{1, 2})}) {
    auto answer = std::make_shared<Answer>();
    auto c = call("app_version", std::move(body), answer);
    EXPECT_TRUE(kova_lib::dispatch_command(c));
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->text, "\"2.0.0\"");
  }
}

TEST(DispatchCommand, OpenUrlArgumentErrors) {
  const std::string prefix = "invalid args `url` for command `open_url`: ";
  struct Case {
    fw::InvokeBody body;
    std::string reason;
  };
  const Case cases[] = {
      {fw::Json::object(), "command open_url missing required key url"},
      {fw::Json::parse(R"({"url":5})"), "invalid type: integer `5`, expected a string"},
      {fw::Json::parse(R"({"url":null})"), "invalid type: null, expected a string"},
      {fw::Json::parse(R"({"url":{}})"), "invalid type: map, expected a string"},
      {fw::Bytes{1}, "command open_url expected a value for key url but the IPC call used a bytes payload"},
  };
  for (const Case& c : cases) {
    auto answer = std::make_shared<Answer>();
    auto invoke = call("open_url", c.body, answer);
    EXPECT_TRUE(kova_lib::dispatch_command(invoke));
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(fw::Json::parse(answer->text), prefix + c.reason);
  }
}

}  // namespace
