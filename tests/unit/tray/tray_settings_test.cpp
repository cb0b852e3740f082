// The tray entry and the updater's settings as compiled into the program.
#include <gtest/gtest.h>

#include "lib/app_context.hpp"
#include "plugins/updater/plugin.hpp"

namespace {

// Built once, in a function-local static, and shared by both tests.
const fw::Context& context() {
  static const fw::Context ctx = kova_lib::build_app_context(kova_asset_table());
  return ctx;
}

TEST(TraySettings, TheConfiguredEntry) {
  ASSERT_TRUE(context().config.tray.has_value());
  const fw::TrayConfig& tray = *context().config.tray;
  EXPECT_EQ(tray.id, "main");
  EXPECT_EQ(tray.title, "KOVA");
  EXPECT_EQ(tray.tooltip, "KOVA \xE2\x80\x94 Corvane Technologies");
  // The tray's tooltip must match the first window's title.
  EXPECT_EQ(tray.tooltip, context().config.windows.at(0).title);
  EXPECT_FALSE(tray.icon_as_template);
  EXPECT_TRUE(tray.menu_on_left_click);
}

TEST(UpdaterSettings, ReadFromTheCompiledConfiguration) {
  // at() throws when the configuration has no "updater" entry, which fails the test.
  const fw::updater::Settings s = fw::updater::settings_from_config(context().config.plugins.at("updater"));
  ASSERT_EQ(s.endpoints.size(), 1u);
  const std::string& endpoint = s.endpoints[0];
  const std::string scheme = "https://";
  const std::string path = "/kova/{{target}}/{{arch}}/{{current_version}}";
  ASSERT_EQ(endpoint.rfind(scheme, 0), 0u) << endpoint;
  // This guarantees a non-empty host between scheme and path, so the length subtraction below
  // cannot underflow.
  ASSERT_GT(endpoint.size(), scheme.size() + path.size());
  const std::string host = endpoint.substr(scheme.size(), endpoint.size() - scheme.size() - path.size());
  EXPECT_EQ(endpoint.substr(scheme.size() + host.size()), path);
  // None of these characters may appear, so the host cannot carry a path, query, fragment, user
  // part or space.
  EXPECT_EQ(host.find_first_of("/?#@ "), std::string::npos) << host;
  EXPECT_EQ(s.pubkey, "");
}

}  // namespace
