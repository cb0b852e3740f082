// "plugin:" calls pass the access check before any plugin code runs;
// application commands go to the dispatcher without one.
#include <gtest/gtest.h>

#include "config/access_list.hpp"
#include "core/app.hpp"

namespace {

struct Answer {
  bool answered = false;
  bool ok = false;
  fw::Json value;
};

fw::Invoke make_call(std::string command, std::string window, std::shared_ptr<Answer> answer) {
  fw::InvokeResolver resolver([answer](bool ok, std::string text) {
    auto value = fw::Json::parse(text);
    answer->answered = true;
    answer->ok = ok;
    answer->value = std::move(value);
  });
  return fw::Invoke{std::move(command), fw::Json::object(), std::move(resolver), std::move(window)};
}

struct Seen {
  std::vector<std::string> plugin_calls;
  std::vector<std::size_t> scope_counts;
  std::vector<std::string> app_calls;
};

std::shared_ptr<fw::AppInner> make_app(Seen& seen) {
  auto inner = std::make_shared<fw::AppInner>();
  inner->context.authority = fw::acl::Authority(kova_config::resolved_access());
  for (const char* name : {"fs", "dialog", "notification", "shell", "updater"}) {
    fw::Plugin p;
    p.name = name;
    p.invoke = [&seen, name](const fw::PluginCall& pc, fw::Invoke call) {
      seen.plugin_calls.push_back(std::string(name) + "|" + std::string(pc.command));
      seen.scope_counts.push_back(pc.scopes.size());
      call.resolver.resolve(nullptr);
    };
    inner->plugins.push_back(std::move(p));
  }
  inner->handler = [&seen](fw::Invoke& call) {
    if (call.command != "app_version" && call.command != "open_url" && call.command != "proxy_request") return false;
    seen.app_calls.push_back(call.command);
    call.resolver.resolve("handled");
    return true;
  };
  return inner;
}

TEST(Route, GrantedCommandsReachThePluginWithTheirScopes) {
  Seen seen;
  auto app = make_app(seen);
  for (const char* command : {"plugin:dialog|open", "plugin:dialog|save", "plugin:fs|open", "plugin:fs|write",
                              "plugin:fs|write_file", "plugin:fs|write_text_file"}) {
    auto answer = std::make_shared<Answer>();
    app->route(make_call(command, "main", answer), true);
    EXPECT_TRUE(answer->ok) << command << ": " << answer->value.dump();
  }
  EXPECT_EQ(seen.plugin_calls, (std::vector<std::string>{"dialog|open", "dialog|save", "fs|open", "fs|write",
                                                         "fs|write_file", "fs|write_text_file"}));
  EXPECT_EQ(seen.scope_counts, (std::vector<std::size_t>{0, 0, 1, 1, 1, 1}));
}

TEST(Route, RefusedCallsNeverReachAPlugin) {
  Seen seen;
  auto app = make_app(seen);
  struct Case {
    const char* command;
    const char* window;
    bool local;
  } cases[] = {
      {"plugin:fs|read_file", "main", true},      {"plugin:fs|read", "main", true},
      {"plugin:fs|exists", "main", true},         {"plugin:fs|mkdir", "main", true},
      {"plugin:dialog|message", "main", true},    {"plugin:dialog|ask", "main", true},
      {"plugin:notification|notify", "main", true}, {"plugin:shell|execute", "main", true},
      {"plugin:shell|open", "main", true},        {"plugin:updater|check", "main", true},
      {"plugin:window|close", "main", true},      {"plugin:app|version", "main", true},
      {"plugin:resources|close", "main", true},   {"plugin:event|emit", "main", true},
      {"plugin:fs|write_file", "other", true},    {"plugin:dialog|open", "main-2", true},
      {"plugin:fs|write_file", "main", false},    {"plugin:dialog|save", "main", false},
      {"plugin:fs", "main", true},                {"plugin:", "main", true},
  };
  for (const auto& c : cases) {
    auto answer = std::make_shared<Answer>();
    app->route(make_call(c.command, c.window, answer), c.local);
    EXPECT_TRUE(answer->answered) << c.command;
    EXPECT_FALSE(answer->ok) << c.command << " from " << c.window;
    EXPECT_TRUE(answer->value.is_string()) << c.command;
  }
  EXPECT_TRUE(seen.plugin_calls.empty());
  EXPECT_TRUE(seen.app_calls.empty());
}

TEST(Route, ApplicationCommandsNeedNoPermission) {
  Seen seen;
  auto app = make_app(seen);
  for (const char* command : {"app_version", "open_url", "proxy_request"}) {
    auto answer = std::make_shared<Answer>();
    app->route(make_call(command, "any-window", answer), false);
    EXPECT_TRUE(answer->ok) << command;
  }
  EXPECT_EQ(seen.app_calls, (std::vector<std::string>{"app_version", "open_url", "proxy_request"}));
  auto unknown = std::make_shared<Answer>();
  app->route(make_call("Plugin:fs|write_file", "main", unknown), true);
  EXPECT_FALSE(unknown->ok);
  EXPECT_TRUE(seen.plugin_calls.empty());
}

}  // namespace
