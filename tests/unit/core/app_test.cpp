// The application's run as the core drives it, on a fake platform: the order
// of start-up and exit, what a window's end and a drop bring about, and the
// state that is fixed once the application is built.
#include "core/app.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/granted_paths.hpp"
#include "support/fake_backend.hpp"
#include "support/temp_folder.hpp"

namespace {

using kova_test::FakePlatform;

// A plain value type, used to check the order in which registered state wins.
struct Plain {
  int value = 0;
};

// What happened, in order: run events and the hooks the core called.
std::string describe(const fw::RunEvent& event) {
  using namespace fw::run_event;
  // Renders each run event as a short line, with a dash for an exit request that has no code; any
  // alternative not matched above is reported as tray icon.
  if (auto* e = std::get_if<ExitRequested>(&event))
    return "exit requested " + (e->code ? std::to_string(*e->code) : std::string("-"));
  if (std::holds_alternative<Exit>(event)) return "exit";
  if (auto* e = std::get_if<WindowEvent>(&event)) return "destroyed " + e->label;
  if (auto* e = std::get_if<WebviewEvent>(&event)) return "dropped on " + e->label + ": " + std::to_string(e->dropped_paths.size());
  if (std::holds_alternative<Ready>(event)) return "ready";
  if (auto* e = std::get_if<MenuEvent>(&event)) return "menu " + e->id;
  return "tray icon";
}

class AppRun : public ::testing::Test {
 protected:
  // Three windows: main with default settings, tool whose drop setting the caller chooses, and
  // never, which is configured but has create set to false.
  fw::Context two_windows(bool second_takes_drops = true) {
    fw::Context context;
    fw::WindowConfig main;
    fw::WindowConfig tool;
    tool.label = "tool";
    tool.drag_drop_enabled = second_takes_drops;
    fw::WindowConfig never;
    never.label = "never";
    never.create = false;
    context.config.windows = {main, tool, never};
    return context;
  }

  // A plugin that registers the granted paths and records what reaches it.
  fw::Plugin recording_plugin() {
    fw::Plugin p;
    p.name = "rec";
    // Logs how many windows exist when the plugin is set up, then registers GrantedPaths in plugin
    // state, which the drop test reads afterwards.
    p.setup = [this](const fw::AppHandle& app, const fw::Json&) {
      log.push_back("plugin setup, windows: " + std::to_string(platform->windows.size()));
      app.plugin_state().manage(fw::GrantedPaths{});
    };
    p.page_ended = [this](const fw::AppHandle&, const std::string& label) { log.push_back("page ended " + label); };
    return p;
  }

  // Adds the recording plugin and an app setup hook to whatever the builder already holds, then
  // builds on the shared fake platform.
  fw::App build(fw::Builder builder, fw::Context context) {
    builder.plugin(recording_plugin());
    builder.setup([this](const fw::AppHandle&) -> fw::Result<void> {
      log.push_back("setup, windows: " + std::to_string(platform->windows.size()));
      return {};
    });
    auto app = builder.build(std::move(context), kova_test::fake_backend(platform));
    EXPECT_TRUE(app.ok());
    return std::move(*app);
  }

  int run(fw::App& app) {
    return app.run_to_end([this](const fw::AppHandle&, const fw::RunEvent& e) { log.push_back(describe(e)); });
  }

  // Shared with the fake backend, so a test can script the loop through in_loop and then read the
  // calls the platform recorded.
  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  std::vector<std::string> log;
};

TEST_F(AppRun, StartsWindowsThenSetupThenReadyAndEndsWhenTheLastWindowGoes) {
  fw::App app = build(fw::Builder::default_builder(), two_windows());
  // Runs inside the event loop: only the two windows to create exist, and then they are destroyed
  // one after the other.
  platform->in_loop = [&] {
    EXPECT_EQ(platform->windows, (std::vector<std::string>{"main", "tool"})) << "only windows to create";
    platform->host.on_destroyed("tool");
    platform->host.on_destroyed("main");
  };
  EXPECT_EQ(run(app), 0);
  // The plugin is set up before any window opens and the app setup after. Each destroyed window
  // first ends its page, and the last one brings an exit request without a code, then exit.
  EXPECT_EQ(log, (std::vector<std::string>{"plugin setup, windows: 0", "setup, windows: 2", "ready", "page ended tool",
                                           "destroyed tool", "page ended main", "destroyed main", "exit requested -",
                                           "exit"}));
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"quit_loop", "shutdown"}));
}

TEST_F(AppRun, AnExitAskedForCarriesItsCodeAndCanBePrevented) {
  fw::App app = build(fw::Builder::default_builder(), two_windows());
  std::vector<std::string> exits;
  // The handler below prevents the first exit; drain delivers it before the second exit is asked
  // for, so the run ends with code 4.
  platform->in_loop = [&] {
    app.handle().exit(3);
    platform->drain();
    app.handle().exit(4);
  };
  int code = app.run_to_end([&](const fw::AppHandle&, const fw::RunEvent& e) {
    if (auto* r = std::get_if<fw::run_event::ExitRequested>(&e)) {
      exits.push_back(describe(e));
      if (exits.size() == 1) r->api.prevent_exit();
    }
  });
  EXPECT_EQ(code, 4);
  EXPECT_EQ(exits, (std::vector<std::string>{"exit requested 3", "exit requested 4"}));
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"quit_loop", "shutdown"}));
}

TEST_F(AppRun, DropsAreGrantedWithTheirContentsOnlyWhereTheWindowTakesThem) {
  kova_test::TempFolder folder("kova-core-drop");
  // The drop on main grants the taken folder and everything below it; tool refuses drops and never
  // was not created, so neither of them grants anything or logs a drop.
  std::filesystem::create_directories(folder / "taken" / "deep");
  std::filesystem::create_directories(folder / "refused");
  const auto root = std::filesystem::canonical(folder.path());
  fw::App app = build(fw::Builder::default_builder(), two_windows(false));
  platform->in_loop = [&] {
    platform->host.on_drop("main", {(root / "taken").string()});
    platform->host.on_drop("tool", {(root / "refused").string()});
    platform->host.on_drop("never", {(root / "refused").string()});
  };
  run(app);
  const auto* granted = app.handle().plugin_state().try_get<fw::GrantedPaths>();
  ASSERT_NE(granted, nullptr);
  EXPECT_TRUE(granted->covers((root / "taken" / "deep" / "x.csv").string()));
  EXPECT_FALSE(granted->covers((root / "refused").string()));
  EXPECT_FALSE(granted->covers((root / "refused" / "x.csv").string()));
  EXPECT_EQ(std::count(log.begin(), log.end(), "dropped on main: 1"), 1);
  // Only one drop event, main's, reaches the run handler.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("dropped"); }), 1);
}

TEST_F(AppRun, AReloadEndsThePageForEveryPlugin) {
  fw::App app = build(fw::Builder::default_builder(), two_windows());
  // A page end that does not destroy its window reaches the plugin's page_ended hook exactly once.
  platform->in_loop = [&] { platform->host.on_page_ended("tool"); };
  run(app);
  EXPECT_EQ(std::count(log.begin(), log.end(), "page ended tool"), 1);
}

TEST_F(AppRun, StateIsRegisteredWhileBuildingAndLookedUpAfter) {
  auto builder = fw::Builder::default_builder();
  builder.manage(Plain{1});
  builder.manage(Plain{2});  // the first stays
  fw::App app = build(std::move(builder), fw::Context{});
  ASSERT_NE(app.handle().try_state<Plain>(), nullptr);
  EXPECT_EQ(app.handle().try_state<Plain>()->value, 1);
  EXPECT_EQ(app.handle().try_state<fw::GrantedPaths>(), nullptr) << "plugin state is kept apart";
  EXPECT_NE(app.handle().plugin_state().try_get<fw::GrantedPaths>(), nullptr);
}

using AppRunDeathTest = AppRun;

TEST_F(AppRunDeathTest, ARegistrationAfterTheBuildIsFatal) {
  // The threadsafe style re-executes the test binary for the death check instead of forking the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fw::App app = build(fw::Builder::default_builder(), fw::Context{});
  // Once the application is built, the plugin state registry takes no more registrations and ends
  // the process with this text.
  EXPECT_DEATH(app.handle().plugin_state().manage(Plain{}), "state registered after the application was built");
}

TEST_F(AppRunDeathTest, AFailedSetupIsFatalWithItsText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto builder = fw::Builder::default_builder();
  // The setup error is not reported by build, which still succeeds; it ends the run when the run
  // starts, with its text after a fixed prefix.
  builder.setup([](const fw::AppHandle&) -> fw::Result<void> { return fw::make_error("no notification area"); });
  auto app = builder.build(two_windows(), kova_test::fake_backend(platform));
  ASSERT_TRUE(app.ok());
  EXPECT_DEATH(app->run_to_end(nullptr), "Failed to setup app: no notification area");
}

TEST(AppBuild, NeedsABackend) {
  // Building with no backend returns an error with a message rather than an application.
  auto app = fw::Builder::default_builder().build(fw::Context{}, nullptr);
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().message, "no platform backend");
}

}  // namespace
