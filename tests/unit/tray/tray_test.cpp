// The notification-area icon's menu and the decisions of its two handlers,
// on a fake platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app.hpp"
#include "lib/app_context.hpp"
#include "lib/tray.hpp"
#include "support/fake_backend.hpp"

namespace {

using kova_lib::TrayAction;

// The application as the program builds it, on a fake platform whose loop
// runs the test's steps; run events are recorded with their exit codes.
class TrayHandlers : public ::testing::Test {
 protected:
  // The backend shares platform_, so every test reads what the application asked of the platform
  // from platform_.
  void SetUp() override {
    auto built = fw::Builder::default_builder().build(kova_lib::build_app_context(kova_asset_table()),
                                                      kova_test::fake_backend(platform_));
    ASSERT_TRUE(built.ok());
    // The App is held in an optional so a test can destroy it before the fixture goes.
    app_.emplace(std::move(*built));
  }

  // Runs `steps` inside the loop, after the window "main" was made.
  void in_loop(std::function<void()> steps) {
    platform_->in_loop = std::move(steps);
    // The fake loop calls on_started, runs the posted tasks, runs the test's steps and runs the
    // posted tasks again; each ExitRequested event adds its code here.
    app_->run_to_end([this](const fw::AppHandle&, const fw::RunEvent& event) {
      if (auto* e = std::get_if<fw::run_event::ExitRequested>(&event)) exit_requests_.push_back(e->code);
    });
  }

  fw::AppHandle app() const { return app_->handle(); }
  // What the window and the loop were asked, once the posted requests ran.
  std::vector<std::string> calls() {
    // Window requests reach the fake window only as posted tasks, so they are run first; once
    // quit_loop has been called, drain runs no more of them.
    platform_->drain();
    return platform_->calls;
  }

  // Created before SetUp so the backend can share it; a test may drop this reference to check who
  // else holds the platform.
  std::shared_ptr<kova_test::FakePlatform> platform_ = std::make_shared<kova_test::FakePlatform>();
  std::optional<fw::App> app_;
  std::vector<std::optional<int>> exit_requests_;
};

using Calls = std::vector<std::string>;

fw::TrayEvent click(fw::MouseButton button, fw::ButtonState state) {
  fw::TrayEvent e;
  e.kind = fw::TrayEvent::Kind::Click;
  e.button = button;
  e.state = state;
  e.id = "main";
  return e;
}

fw::TrayEvent of_kind(fw::TrayEvent::Kind kind) {
  fw::TrayEvent e;
  e.kind = kind;
  // kind is set but state is left at its default.
  e.button = fw::MouseButton::Left;  // left over from no click: must not count
  e.id = "main";
  return e;
}

TEST(TrayMenu, FiveEntriesInOrderAllEnabled) {
  struct Want {
    fw::MenuEntry::Kind kind;
    const char* id;
    const char* text;
  };
  const Want want[] = {
      {fw::MenuEntry::Kind::Item, "show", "Show KOVA"},
      {fw::MenuEntry::Kind::Item, "dashboard", "Dashboard"},
      {fw::MenuEntry::Kind::Item, "new_sale", "New Sale"},
      {fw::MenuEntry::Kind::Separator, "", ""},
      {fw::MenuEntry::Kind::Item, "quit", "Quit"},
  };
  const auto menu = kova_lib::tray_menu();
  // A size mismatch stops the test before want is indexed past its end.
  ASSERT_EQ(menu.size(), std::size(want));
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].kind, want[i].kind) << i;
    EXPECT_EQ(menu[i].id, want[i].id) << i;
    EXPECT_EQ(menu[i].text, want[i].text) << i;
    EXPECT_TRUE(menu[i].enabled) << i;
  }
}

// Only the exact ids "show" and "quit" act. Case, surrounding whitespace, a trailing newline,
// prefixes, menu labels, the other items' ids and the tray's own id give None.
TEST(TrayMenuAction, OnlyTheWholeIdentifierCounts) {
  struct Case {
    std::string_view id;
    TrayAction want;
  };
  const Case cases[] = {
      {"show", TrayAction::ShowWindow},
      {"quit", TrayAction::Quit},
      {"Show", TrayAction::None},
      {"SHOW", TrayAction::None},
      {"Quit", TrayAction::None},
      {" show", TrayAction::None},
      {"show ", TrayAction::None},
      {"quit\n", TrayAction::None},
      {std::string_view("show\0", 5), TrayAction::None},
      {"sho", TrayAction::None},
      {"showquit", TrayAction::None},
      {"Show KOVA", TrayAction::None},
      {"dashboard", TrayAction::None},
      {"new_sale", TrayAction::None},
      {"", TrayAction::None},
      {"main", TrayAction::None},
  };
  // The id is printed in quotes so that whitespace shows in a failure.
  for (const Case& c : cases) EXPECT_EQ(kova_lib::tray_menu_action(c.id), c.want) << '"' << c.id << '"';
}

TEST(TrayIconAction, OnlyALeftClickBringsTheWindowForward) {
  using fw::ButtonState;
  using fw::MouseButton;
  using Kind = fw::TrayEvent::Kind;
  struct Case {
    const char* what;
    fw::TrayEvent event;
    TrayAction want;
  };
  // A left button on a double click must still give None: the event kind decides before the button
  // does.
  fw::TrayEvent left_double = of_kind(Kind::DoubleClick);
  const Case cases[] = {
      {"left down", click(MouseButton::Left, ButtonState::Down), TrayAction::ShowWindow},
      {"left up", click(MouseButton::Left, ButtonState::Up), TrayAction::ShowWindow},
      {"right down", click(MouseButton::Right, ButtonState::Down), TrayAction::None},
      {"right up", click(MouseButton::Right, ButtonState::Up), TrayAction::None},
      {"middle down", click(MouseButton::Middle, ButtonState::Down), TrayAction::None},
      {"middle up", click(MouseButton::Middle, ButtonState::Up), TrayAction::None},
      {"left double click", left_double, TrayAction::None},
      {"enter", of_kind(Kind::Enter), TrayAction::None},
      {"move", of_kind(Kind::Move), TrayAction::None},
      {"leave", of_kind(Kind::Leave), TrayAction::None},
  };
  for (const Case& c : cases) EXPECT_EQ(kova_lib::tray_icon_action(c.event), c.want) << c.what;
}

TEST_F(TrayHandlers, BuildTrayHandsTheFrameworkTheConfiguredIconWithItsMenu) {
  in_loop([&] {
    // Built inside the loop, after the window "main" exists.
    ASSERT_TRUE(kova_lib::build_tray(app()).ok());
    ASSERT_TRUE(platform_->tray.has_value());
    const fw::TraySpec& spec = *platform_->tray;
    EXPECT_EQ(spec.config.id, "main");
    EXPECT_EQ(spec.config.title, "KOVA");
    EXPECT_EQ(spec.config.tooltip, "KOVA \xE2\x80\x94 Corvane Technologies");
    EXPECT_FALSE(spec.config.icon_as_template);
    EXPECT_TRUE(spec.config.menu_on_left_click);
    // The compiled-in pixels themselves, not a copy.
    ASSERT_TRUE(app().context().tray_icon.has_value());
    // The image's pixels must equal the context's compiled-in icon, at 512 by 512.
    EXPECT_EQ(spec.image.rgba, app().context().tray_icon->rgba);
    EXPECT_EQ(spec.image.width, 512u);
    EXPECT_EQ(spec.image.height, 512u);
    const auto want_menu = kova_lib::tray_menu();
    ASSERT_EQ(spec.menu.size(), want_menu.size());
    for (std::size_t i = 0; i < want_menu.size(); ++i) {
      EXPECT_EQ(spec.menu[i].id, want_menu[i].id);
      EXPECT_EQ(spec.menu[i].text, want_menu[i].text);
    }
    const fw::TrayCallbacks& reports = platform_->tray_callbacks;
    ASSERT_TRUE(reports.on_menu && reports.on_icon);
    // Building the tray queues no show or focus request for the window.
    EXPECT_EQ(calls(), Calls{}) << "building asks nothing of the window";

    // The registered handlers are the ones that act.
    reports.on_icon(click(fw::MouseButton::Right, fw::ButtonState::Up));
    reports.on_menu("dashboard");
    EXPECT_EQ(calls(), Calls{});
    reports.on_icon(click(fw::MouseButton::Left, fw::ButtonState::Down));
    EXPECT_EQ(calls(), (Calls{"show main", "focus main"}));
    reports.on_menu("quit");
    EXPECT_EQ(calls(), (Calls{"show main", "focus main", "quit_loop"}));
  });
  // The quit from the menu produced exactly one exit request, with code 0.
  EXPECT_EQ(exit_requests_, (std::vector<std::optional<int>>{0}));
}

TEST_F(TrayHandlers, TheIconHoldsTheApplicationOnlyWeakly) {
  // The backend holds the platform through the app, so this expires only when neither the app nor
  // anything it leaves behind still holds it.
  std::weak_ptr<kova_test::FakePlatform> platform = platform_;
  in_loop([&] { ASSERT_TRUE(kova_lib::build_tray(app()).ok()); });
  // The handlers are copied out so they outlive both the app and the platform.
  fw::TrayCallbacks reports = platform_->tray_callbacks;
  // The application goes once nothing but its own icon refers to it.
  app_.reset();
  platform_.reset();
  // The copied tray handlers still exist at this point; if they held the app strongly, the
  // platform would stay alive.
  EXPECT_TRUE(platform.expired()) << "the tray's handlers keep the application alive";
  // Calling handlers whose application is gone must do nothing and must not crash.
  reports.on_menu("quit");  // reaches no application, and nothing breaks
  reports.on_icon(click(fw::MouseButton::Left, fw::ButtonState::Up));
}

TEST_F(TrayHandlers, BuildTrayGivesBackTheFrameworksErrorUnchanged) {
  // With tray_error set, the fake create_tray returns this error in place of making the icon.
  platform_->tray_error = fw::make_error("no notification area");
  in_loop([&] {
    auto r = kova_lib::build_tray(app());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "no notification area");
    // The same source line shows the framework's error was passed through as is, not rebuilt with
    // the same message.
    EXPECT_EQ(r.error().where.line(), platform_->tray_error->where.line());
  });
}

TEST_F(TrayHandlers, ShowRequestsShowThenFocusAndNothingElse) {
  in_loop([&] {
    // The menu's "show" and a left release on the icon each give the same pair: show, then focus.
    kova_lib::on_tray_menu_event(app(), "show");
    EXPECT_EQ(calls(), (Calls{"show main", "focus main"}));
    kova_lib::on_tray_icon_event(app(), click(fw::MouseButton::Left, fw::ButtonState::Up));
    EXPECT_EQ(calls(), (Calls{"show main", "focus main", "show main", "focus main"}));
  });
  // Showing the window never asks the loop to end.
  EXPECT_TRUE(exit_requests_.empty());
}

TEST_F(TrayHandlers, QuitAsksTheLoopToEndWithCodeZero) {
  in_loop([&] {
    kova_lib::on_tray_menu_event(app(), "quit");
    // Quit asks the window for nothing; it only ends the loop.
    EXPECT_EQ(calls(), (Calls{"quit_loop"}));
  });
  EXPECT_EQ(exit_requests_, (std::vector<std::optional<int>>{0}));
}

TEST_F(TrayHandlers, OtherEventsDoNothing) {
  in_loop([&] {
    // "QUIT" in capitals and the empty id are ignored, like the other menu items.
    for (const char* id : {"dashboard", "new_sale", "Show", "QUIT", ""}) kova_lib::on_tray_menu_event(app(), id);
    using Kind = fw::TrayEvent::Kind;
    for (Kind k : {Kind::DoubleClick, Kind::Enter, Kind::Move, Kind::Leave})
      kova_lib::on_tray_icon_event(app(), of_kind(k));
    kova_lib::on_tray_icon_event(app(), click(fw::MouseButton::Middle, fw::ButtonState::Up));
    // No posts at all, so nothing was queued and then dropped.
    EXPECT_EQ(platform_->posts, 0);
    EXPECT_EQ(calls(), Calls{});
  });
}

TEST_F(TrayHandlers, FocusIsStillRequestedWhenShowIsRefused) {
  in_loop([&] {
    // From here post() returns false, as it would after the loop has ended.
    platform_->loop_ended = true;
    kova_lib::on_tray_menu_event(app(), "show");
    // Two posts: the focus request is still made after the show request was refused.
    EXPECT_EQ(platform_->posts, 2);
  });
}

TEST(TrayHandlersWithoutWindow, NothingIsRequested) {
  fw::Context context = kova_lib::build_app_context(kova_asset_table());
  // With no windows configured there is no "main" for the handlers to act on.
  context.config.windows.clear();
  auto platform = std::make_shared<kova_test::FakePlatform>();
  auto app = fw::Builder::default_builder().build(std::move(context), kova_test::fake_backend(platform));
  ASSERT_TRUE(app.ok());
  // The app is never run here; the handlers are called with no loop at all and must post nothing.
  kova_lib::on_tray_menu_event(app->handle(), "show");
  kova_lib::on_tray_icon_event(app->handle(), click(fw::MouseButton::Left, fw::ButtonState::Down));
  EXPECT_EQ(platform->posts, 0);
}

}  // namespace
