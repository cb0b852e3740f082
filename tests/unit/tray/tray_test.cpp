// The notification-area icon's menu and the decisions of its two handlers,
// against a recording backend in place of the platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app.hpp"
#include "lib/app_context.hpp"
#include "lib/tray.hpp"

namespace {

using kova_lib::TrayAction;

struct Record {
  std::vector<std::string> calls;  // what reached the window and the loop, in order
  int posts = 0;
  bool loop_ended = false;
  std::optional<fw::TraySpec> tray;
  std::optional<fw::Error> tray_error;
};

class RecordingWindow : public fw::WindowBackend {
 public:
  explicit RecordingWindow(Record& r) : r_(r) {}
  void show() override { r_.calls.push_back("show"); }
  void maximize() override { r_.calls.push_back("maximize"); }
  void set_focus() override { r_.calls.push_back("focus"); }

 private:
  Record& r_;
};

class RecordingBackend : public fw::Backend {
 public:
  explicit RecordingBackend(Record& r) : r_(r) {}
  fw::Result<void> init(const fw::Context&) override { return {}; }
  fw::Result<std::unique_ptr<fw::WindowBackend>> create_window(const fw::WindowConfig&,
                                                               const fw::WebviewHost&) override {
    return fw::make_error("not used");
  }
  fw::Result<void> create_tray(fw::TraySpec spec) override {
    if (r_.tray_error) return *r_.tray_error;
    r_.tray = std::move(spec);
    return {};
  }
  // Runs the task at once: the handlers' requests show up in order.
  bool post(std::function<void()> task) override {
    ++r_.posts;
    if (r_.loop_ended) return false;
    task();
    return true;
  }
  void run_loop(std::function<void()>) override {}
  void quit_loop() override { r_.calls.push_back("quit_loop"); }
  void shutdown() override {}

 private:
  Record& r_;
};

class TrayHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    inner_ = std::make_shared<fw::AppInner>();
    inner_->context = kova_lib::build_app_context(kova_asset_table());
    inner_->backend = std::make_unique<RecordingBackend>(rec_);
    inner_->windows.emplace("main", std::make_unique<RecordingWindow>(rec_));
  }
  fw::AppHandle app() const { return fw::AppHandle(inner_); }

  Record rec_;
  std::shared_ptr<fw::AppInner> inner_;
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
  ASSERT_EQ(menu.size(), std::size(want));
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].kind, want[i].kind) << i;
    EXPECT_EQ(menu[i].id, want[i].id) << i;
    EXPECT_EQ(menu[i].text, want[i].text) << i;
    EXPECT_TRUE(menu[i].enabled) << i;
  }
}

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
  ASSERT_TRUE(kova_lib::build_tray(app()).ok());
  ASSERT_TRUE(rec_.tray.has_value());
  const fw::TraySpec& spec = *rec_.tray;
  EXPECT_EQ(spec.config.id, "main");
  EXPECT_EQ(spec.config.title, "KOVA");
  EXPECT_EQ(spec.config.tooltip, "KOVA \xE2\x80\x94 Corvane Technologies");
  EXPECT_FALSE(spec.config.icon_as_template);
  EXPECT_TRUE(spec.config.menu_on_left_click);
  // The compiled-in pixels themselves, not a copy.
  ASSERT_TRUE(inner_->context.tray_icon.has_value());
  EXPECT_EQ(spec.image.rgba, inner_->context.tray_icon->rgba);
  EXPECT_EQ(spec.image.width, 512u);
  EXPECT_EQ(spec.image.height, 512u);
  const auto want_menu = kova_lib::tray_menu();
  ASSERT_EQ(spec.menu.size(), want_menu.size());
  for (std::size_t i = 0; i < want_menu.size(); ++i) {
    EXPECT_EQ(spec.menu[i].id, want_menu[i].id);
    EXPECT_EQ(spec.menu[i].text, want_menu[i].text);
  }
  ASSERT_TRUE(spec.on_menu && spec.on_icon);
  EXPECT_TRUE(rec_.calls.empty()) << "building asks nothing of the window";

  // The registered handlers are the ones that act.
  spec.on_icon(click(fw::MouseButton::Right, fw::ButtonState::Up));
  spec.on_menu("dashboard");
  EXPECT_EQ(rec_.calls, Calls{});
  spec.on_icon(click(fw::MouseButton::Left, fw::ButtonState::Down));
  EXPECT_EQ(rec_.calls, (Calls{"show", "focus"}));
  spec.on_menu("quit");
  EXPECT_EQ(rec_.calls, (Calls{"show", "focus", "quit_loop"}));
  EXPECT_EQ(inner_->exit_code, 0);
}

TEST_F(TrayHandlers, BuildTrayGivesBackTheFrameworksErrorUnchanged) {
  rec_.tray_error = fw::make_error("no notification area");
  auto r = kova_lib::build_tray(app());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "no notification area");
  EXPECT_EQ(r.error().where.line(), rec_.tray_error->where.line());
}

TEST_F(TrayHandlers, ShowRequestsShowThenFocusAndNothingElse) {
  kova_lib::on_tray_menu_event(app(), "show");
  EXPECT_EQ(rec_.calls, (Calls{"show", "focus"}));
  kova_lib::on_tray_icon_event(app(), click(fw::MouseButton::Left, fw::ButtonState::Up));
  EXPECT_EQ(rec_.calls, (Calls{"show", "focus", "show", "focus"}));
  EXPECT_FALSE(inner_->exit_code.has_value());
}

TEST_F(TrayHandlers, QuitAsksTheLoopToEndWithCodeZero) {
  kova_lib::on_tray_menu_event(app(), "quit");
  EXPECT_EQ(rec_.calls, (Calls{"quit_loop"}));
  EXPECT_EQ(inner_->exit_code, 0);
}

TEST_F(TrayHandlers, OtherEventsDoNothing) {
  for (const char* id : {"dashboard", "new_sale", "Show", "QUIT", ""}) kova_lib::on_tray_menu_event(app(), id);
  using Kind = fw::TrayEvent::Kind;
  for (Kind k : {Kind::DoubleClick, Kind::Enter, Kind::Move, Kind::Leave})
    kova_lib::on_tray_icon_event(app(), of_kind(k));
  kova_lib::on_tray_icon_event(app(), click(fw::MouseButton::Middle, fw::ButtonState::Up));
  EXPECT_EQ(rec_.posts, 0);
  EXPECT_EQ(rec_.calls, Calls{});
}

TEST_F(TrayHandlers, FocusIsStillRequestedWhenShowIsRefused) {
  rec_.loop_ended = true;
  kova_lib::on_tray_menu_event(app(), "show");
  EXPECT_EQ(rec_.posts, 2);
}

TEST_F(TrayHandlers, WithoutAMainWindowNothingIsRequested) {
  inner_->context.config.windows.clear();
  kova_lib::on_tray_menu_event(app(), "show");
  kova_lib::on_tray_icon_event(app(), click(fw::MouseButton::Left, fw::ButtonState::Down));
  EXPECT_EQ(rec_.posts, 0);
}

}  // namespace
