// Calls the page posts on the command channel: "plugin:" calls pass the access
// check before any plugin code runs; application commands go to the
// dispatcher without one; a page of another origin reaches nothing.
#include <gtest/gtest.h>

#include "config/access_list.hpp"
#include "core/app.hpp"
#include "support/fake_backend.hpp"

namespace {

constexpr const char* kOwnPage = "app://localhost/index.html";

// plugin_calls and scope_counts grow together, one entry per call that reached a plugin, so their
// indexes match.
struct Seen {
  std::vector<std::string> plugin_calls;
  std::vector<std::size_t> scope_counts;
  std::vector<std::string> app_calls;
};

// What the page got for one posted call.
struct Outcome {
  bool answered = false;  // an answer for the call, not a refusal of the message
  bool ok = false;
  fw::Json value;
  std::string refusal;
};

class Route : public ::testing::Test {
 protected:
  // Five plugins each get the same seven commands, all of which only record and resolve, so a
  // refusal in these tests can only come from the access check or the origin check, not from a
  // missing command.
  void SetUp() override {
    auto builder = fw::Builder::default_builder();
    for (const char* name : {"fs", "dialog", "notification", "shell", "updater"}) {
      fw::Plugin p;
      p.name = name;
      for (const char* command : {"open", "save", "write", "write_file", "write_text_file", "read_file", "execute"})
        p.commands.push_back({command, [this, name](const fw::PluginCall& pc, fw::Invoke call) {
                                seen.plugin_calls.push_back(std::string(name) + "|" + std::string(pc.command));
                                seen.scope_counts.push_back(pc.scopes.size());
                                call.resolver.resolve(nullptr);
                              }});
      builder.plugin(std::move(p));
    }
    // Returning false for any other command leaves it unhandled, which the last test sees as a
    // "not found" answer.
    builder.invoke_handler([this](const fw::AppHandle&, fw::Invoke& call) {
      if (call.command != "app_version" && call.command != "open_url" && call.command != "proxy_request")
        return false;
      seen.app_calls.push_back(call.command);
      call.resolver.resolve("handled");
      return true;
    });
    fw::Context context;
    context.config.windows.push_back(fw::WindowConfig{});
    // The real access list from the configuration, so these tests check the shipped grants, not a
    // sample.
    context.authority = fw::acl::Authority(kova_config::resolved_access());
    auto built = builder.build(std::move(context), kova_test::fake_backend(platform));
    ASSERT_TRUE(built.ok());
    app.emplace(std::move(*built));
  }

  // Runs `body` while the application's loop runs.
  void in_loop(std::function<void()> body) {
    platform->in_loop = std::move(body);
    app->run_to_end(nullptr);
  }

  // Every call has id 1 and empty args; out is captured by reference and returned right after
  // posting, so the result depends on the reply having come before post_message returns.
  Outcome call(const std::string& command, const std::string& window = "main",
               const std::string& page = kOwnPage) {
    Outcome out;
    fw::Json message = {{"id", 1}, {"cmd", command}, {"args", fw::Json::object()}};
    platform->post_message(window, page, message.dump(), [&out](fw::ChannelReply reply) {
      // An unanswered reply means the message as a whole was refused; its text is the reason, and
      // the envelope fields stay unset.
      if (!reply.answered) {
        out.refusal = reply.text;
        return;
      }
      // Parsing without the no-throw form makes a malformed envelope throw and fail the test.
      fw::Json envelope = fw::Json::parse(reply.text);
      out.answered = true;
      out.ok = envelope.at("ok").get<bool>();
      out.value = envelope.at("value");
    });
    return out;
  }

  std::shared_ptr<kova_test::FakePlatform> platform = std::make_shared<kova_test::FakePlatform>();
  std::optional<fw::App> app;
  Seen seen;
};

TEST_F(Route, GrantedCommandsReachThePluginWithTheirScopes) {
  in_loop([&] {
    for (const char* command : {"plugin:dialog|open", "plugin:dialog|save", "plugin:fs|open", "plugin:fs|write",
                                "plugin:fs|write_file", "plugin:fs|write_text_file"}) {
      Outcome o = call(command);
      EXPECT_TRUE(o.ok) << command << ": " << o.value.dump() << o.refusal;
    }
  });
  EXPECT_EQ(seen.plugin_calls, (std::vector<std::string>{"dialog|open", "dialog|save", "fs|open", "fs|write",
                                                         "fs|write_file", "fs|write_text_file"}));
  // Dialog grants carry no scope; each fs grant carries one and there is no global fs scope, hence
  // 0, 0 and then 1 for the four fs commands.
  EXPECT_EQ(seen.scope_counts, (std::vector<std::size_t>{0, 0, 1, 1, 1, 1}));
}

// Covers ungranted commands of registered plugins, commands of plugins that are not registered,
// windows whose labels only resemble "main", and names with no command; each must be answered as a
// rejection carrying a text, not refused unanswered.
TEST_F(Route, RefusedCallsNeverReachAPlugin) {
  struct Case {
    const char* command;
    const char* window;
  } cases[] = {
      {"plugin:fs|read_file", "main"},      {"plugin:fs|read", "main"},
      {"plugin:fs|exists", "main"},         {"plugin:fs|mkdir", "main"},
      {"plugin:dialog|message", "main"},    {"plugin:dialog|ask", "main"},
      {"plugin:notification|notify", "main"}, {"plugin:shell|execute", "main"},
      {"plugin:shell|open", "main"},        {"plugin:updater|check", "main"},
      {"plugin:window|close", "main"},      {"plugin:app|version", "main"},
      {"plugin:resources|close", "main"},   {"plugin:event|emit", "main"},
      {"plugin:fs|write_file", "other"},    {"plugin:dialog|open", "main-2"},
      {"plugin:fs", "main"},                {"plugin:", "main"},
  };
  in_loop([&] {
    for (const auto& c : cases) {
      Outcome o = call(c.command, c.window);
      EXPECT_TRUE(o.answered) << c.command;
      EXPECT_FALSE(o.ok) << c.command << " from " << c.window;
      EXPECT_TRUE(o.value.is_string()) << c.command;
    }
  });
  EXPECT_TRUE(seen.plugin_calls.empty());
  EXPECT_TRUE(seen.app_calls.empty());
}

// The origin check comes before any routing: a different scheme, host or port, or an empty origin,
// is refused unanswered even for application commands.
TEST_F(Route, APageOfAnotherOriginReachesNothing) {
  in_loop([&] {
    for (const char* page : {"https://docs.example/page", "http://localhost/index.html", "app://localhost.evil/",
                             "about:blank", "file:///home/user/index.html", ""}) {
      for (const char* command : {"plugin:fs|write_file", "plugin:dialog|save", "app_version"}) {
        Outcome o = call(command, "main", page);
        EXPECT_FALSE(o.answered) << command << " from " << page;
        EXPECT_EQ(o.refusal, "the command channel serves only the application's own pages");
      }
    }
  });
  EXPECT_TRUE(seen.plugin_calls.empty());
  EXPECT_TRUE(seen.app_calls.empty());
}

// Application commands pass from any window label. "Plugin:" differs in case from the "plugin:"
// prefix, so it goes to the dispatcher as an application command, which does not handle it, and
// the answer is the "not found" text.
TEST_F(Route, ApplicationCommandsNeedNoPermission) {
  in_loop([&] {
    for (const char* command : {"app_version", "open_url", "proxy_request"}) EXPECT_TRUE(call(command, "any-window").ok);
    Outcome unknown = call("Plugin:fs|write_file");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.value, "Command Plugin:fs|write_file not found");
  });
  EXPECT_EQ(seen.app_calls, (std::vector<std::string>{"app_version", "open_url", "proxy_request"}));
  EXPECT_TRUE(seen.plugin_calls.empty());
}

}  // namespace
