// Pure pieces of the shell: semantic versions, the context thread, dispatch.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>

#include "core/semver.hpp"
#include "lib/commands.hpp"
#include "lib/context_thread.hpp"
#include "support/fake_backend.hpp"
#include "support/recording_resolver.hpp"

namespace {

// Each case gives the text, whether parsing must succeed, and the parts expected when it does. The
// refused inputs cover a missing part, an extra part, a leading zero in a core number, an empty
// pre-release, a numeric pre-release with a leading zero, an empty identifier, a prefix, a
// non-digit, and a number too large to hold. Build metadata such as "0001" keeps its leading zeros
// and still parses.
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
    // The parts are compared only when both sides agree the text parsed, so a refused result is
    // never dereferenced. A disagreement has already been reported on the line above.
    if (v.ok() && c.ok) {
      EXPECT_EQ(*v, c.want) << c.text;
    }
  }
}

TEST(ContextThread, HasAn8MiBStackAndItsName) {
  std::size_t stack = 0;
  char name[16] = {};
  // The lambda runs on the context thread, so pthread_self() there names that thread, and its own
  // stack size and name are read.
  auto r = kova_lib::run_on_context_thread([&] {
    pthread_attr_t attr;
    // A failing ASSERT here returns from the lambda only, not from the test; the outcome of the
    // run itself is checked after it finishes.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  ASSERT_TRUE(r.ok());
  // 8388608 is 8 × 1024 × 1024 bytes. The 16-byte name buffer fits Linux's limit of 15 characters
  // plus the NUL, and "gen-app-context" is exactly 15 characters long.
  EXPECT_EQ(stack, 8388608u);
  EXPECT_STREQ(name, "gen-app-context");
}

// The application on a fake platform, for the commands that reach it.
class DispatchCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app is built with the default builder, an empty context and a fake backend bound to the
    // shared platform. The platform then records what commands ask of it, such as opened URLs. The
    // app is held in an optional because it is created here in SetUp rather than in the
    // constructor.
    auto built = fw::Builder::default_builder().build(fw::Context{}, kova_test::fake_backend(platform));
    ASSERT_TRUE(built.ok());
    app.emplace(std::move(*built));
  }
  // Returns whether dispatch_command took the command name; any answer lands in the call's
  // recorded answer.
  bool dispatch(kova_test::RecordedCall& c) { return kova_lib::dispatch_command(app->handle(), c.invoke); }

  std::shared_ptr<kova_test::FakePlatform> platform = std::make_shared<kova_test::FakePlatform>();
  std::optional<fw::App> app;
};

TEST_F(DispatchCommand, DeclinedNamesAreLeftUntouched) {
  // Names are matched exactly. Changing the case, adding a trailing space, using a dash, dropping
  // the underscore, or qualifying the name with a plugin each leaves the call declined and
  // unanswered.
  for (const char* name : {"App_version", "app_version ", "app-version", "appversion", "open_URL", "openurl",
                           "proxy-request", "proxyrequest", "plugin:fs|write_file", ""}) {
    auto c = kova_test::recorded_call(name);
    EXPECT_FALSE(dispatch(c)) << name;
    EXPECT_FALSE(c.answer->answered) << name;
  }
  EXPECT_TRUE(platform->opened_urls.empty());
}

TEST_F(DispatchCommand, AppVersionWhateverTheArguments) {
  for (fw::InvokeBody body : {fw::InvokeBody(fw::Json::object()), fw::InvokeBody(fw::Json::array({1})),
                              fw::InvokeBody(fw::Bytes{1, 2})}) {
    auto c = kova_test::recorded_call("app_version", std::move(body));
    EXPECT_TRUE(dispatch(c));
    EXPECT_TRUE(c.answer->ok);
    // The answer is JSON text, so the version arrives with its quotes. The body is ignored,
    // whether it is an object, an array or bytes.
    EXPECT_EQ(c.answer->text, "\"2.0.0\"");
  }
}

// A malformed call is still taken (dispatch returns true) but answered with an error: the fixed
// prefix followed by the reason, as the table shows. A bytes payload gets its own reason because
// no key can be read from it.
TEST_F(DispatchCommand, OpenUrlArgumentErrors) {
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
    auto call = kova_test::recorded_call("open_url", c.body);
    EXPECT_TRUE(dispatch(call));
    EXPECT_FALSE(call.answer->ok);
    EXPECT_EQ(call.answer->value, prefix + c.reason);
  }
  EXPECT_TRUE(platform->opened_urls.empty()) << "nothing is opened";
}

// The address reaches the platform exactly as the page sent it, beside any
// further keys; whatever the platform says, the page gets null.
TEST_F(DispatchCommand, OpenUrlHandsOverTheWholeAddressAndResolvesNull) {
  // The addresses include quotes, percent escapes, surrounding spaces, no scheme, and an empty
  // string. None is trimmed or checked before it reaches the platform.
  const std::string addresses[] = {
      "https://example.com/a?b=\"c\"&d=^e%20f",
      "mailto:accounts@example.com?subject=GST%20return&body=Dear%20Sir%2C%0A",
      " https://example.com/ ",
      "no-scheme-at-all",
      "",
  };
  // Every open fails on the platform, to show that the failure never reaches the page.
  platform->open_error = fw::make_error("no program is registered for the address");
  for (const std::string& address : addresses) {
    auto c = kova_test::recorded_call("open_url", fw::Json{{"url", address}, {"other", 1}});
    EXPECT_TRUE(dispatch(c));
    EXPECT_TRUE(c.answer->ok);
    EXPECT_EQ(c.answer->text, "null");
  }
  // The platform records each address in call order, byte for byte.
  EXPECT_EQ(platform->opened_urls, std::vector<std::string>(std::begin(addresses), std::end(addresses)));
}

// The platform takes a C string: an address holding a NUL is refused, never
// handed over as the part before the NUL; the command still resolves null.
TEST_F(DispatchCommand, AnAddressWithANulIsNeverHandedOverCut) {
  // The length 27 is passed explicitly, because the const char* constructor would stop at the NUL
  // and keep only the first 21 characters.
  const std::string address("https://example.com/a\0.evil", 27);
  // Calling open_url directly exposes the refusal that the command itself turns into a null
  // answer.
  auto opened = app->handle().open_url(address);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, "the address holds a NUL character");

  auto c = kova_test::recorded_call("open_url", fw::Json{{"url", address}});
  EXPECT_TRUE(dispatch(c));
  EXPECT_TRUE(c.answer->ok);
  EXPECT_EQ(c.answer->text, "null");
  EXPECT_TRUE(platform->opened_urls.empty());
}

}  // namespace
