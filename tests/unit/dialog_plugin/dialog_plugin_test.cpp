/*
 * Tests the dialog plugin in two layers. The first is pure functions that turn the page's option
 * JSON into a chooser request and turn the user's pick into a null, string or list answer. The
 * second is the plugin running inside a built app on a fake platform. There, the fixture's call()
 * sends a command and returns its recorded answer at once. The platform stores each chooser
 * request together with a pending callback, and the answer arrives only when the test invokes that
 * callback to play the user. Afterwards the tests read the app's GrantedPaths state to see which
 * picked paths were granted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app.hpp"
#include "core/granted_paths.hpp"
#include "plugins/dialog/dialog_options.hpp"
#include "plugins/dialog/plugin.hpp"
#include "support/fake_backend.hpp"
#include "support/recording_resolver.hpp"
#include "support/temp_folder.hpp"

namespace {

using fw::Json;
using fw::ChooserKind;
using fw::FileDialogDone;
using fw::FileDialogRequest;

TEST(DialogOptions, OpenAndSaveOptionsAsThePageSendsThem) {
  // "directory": true selects the OpenFolders kind. "recursive" is kept on the parsed result
  // itself, not inside the dialog request that the platform sees.
  auto open = fw::dialog::parse_open_options(Json::parse(R"({
      "title": "Pick a folder", "directory": true, "multiple": true, "recursive": true,
      "defaultPath": "/home/asha", "canCreateDirectories": false,
      "filters": [{"name": "CSV", "extensions": ["csv", "CSV"]}, {"name": "", "extensions": ["*"]}]})"));
  ASSERT_TRUE(open) << open.error().message;
  EXPECT_EQ(open->dialog.kind, ChooserKind::OpenFolders);
  EXPECT_TRUE(open->dialog.multiple);
  EXPECT_TRUE(open->recursive);
  EXPECT_EQ(open->dialog.title, "Pick a folder");
  EXPECT_EQ(open->dialog.default_path, "/home/asha");
  EXPECT_FALSE(open->dialog.can_create_directories);
  ASSERT_EQ(open->dialog.filters.size(), 2u);
  EXPECT_EQ(open->dialog.filters[0].extensions, (std::vector<std::string>{"csv", "CSV"}));

  // A null Json is accepted as no options at all. It gives a single-file open with directory
  // creation allowed.
  auto plain = fw::dialog::parse_open_options(Json());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->dialog.kind, ChooserKind::OpenFiles);
  EXPECT_FALSE(plain->dialog.multiple);
  EXPECT_TRUE(plain->dialog.can_create_directories);

  auto save = fw::dialog::parse_save_options(Json::parse(R"({"defaultPath": "ledger.csv"})"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->kind, ChooserKind::Save);
  EXPECT_EQ(save->default_path, "ledger.csv");

  // Each of these is refused: a non-boolean flag, filters that are not an array, a filter with no
  // extensions, a non-string extension, a non-string title, and a top-level array instead of an
  // object.
  for (const char* bad : {R"({"multiple": "yes"})", R"({"filters": {}})", R"({"filters": [{"name": "x"}]})",
                          R"({"filters": [{"name": "x", "extensions": [1]}]})", R"({"title": 3})", "[1]"})
    EXPECT_FALSE(fw::dialog::parse_open_options(Json::parse(bad))) << bad;
}

TEST(DialogOptions, AnswersAreNullAPathOrAList) {
  using Picked = std::optional<std::vector<std::string>>;
  // Cancel is null whether or not multiple was asked for. With multiple set, even a single pick
  // comes back as a list.
  EXPECT_EQ(fw::dialog::open_answer(std::nullopt, false), Json(nullptr));
  EXPECT_EQ(fw::dialog::open_answer(std::nullopt, true), Json(nullptr));
  EXPECT_EQ(fw::dialog::open_answer(Picked{{"/a"}}, false), Json("/a"));
  EXPECT_EQ(fw::dialog::open_answer(Picked{{"/a"}}, true), Json::parse(R"(["/a"])"));
  EXPECT_EQ(fw::dialog::open_answer(Picked{{"/a", "/b"}}, true), Json::parse(R"(["/a", "/b"])"));
  EXPECT_EQ(fw::dialog::save_answer(Picked{{"/a.csv"}}), Json("/a.csv"));
  EXPECT_EQ(fw::dialog::save_answer(std::nullopt), Json(nullptr));
}

// The plugin in an application on a fake platform, whose choosers wait for
// the test to answer them.
class DialogPlugin : public ::testing::Test {
 protected:
  // The sub-folders exist before any test picks them. Root is the canonical form of the temporary
  // folder, and every picked path and grant check below is built from it.
  DialogPlugin() {
    std::filesystem::create_directories(folder.path() / "folder" / "sub");
    root = std::filesystem::canonical(folder.path());
    // The fake backend and the fixture share the same platform object, so requests() and pending()
    // see what the plugin asked the platform for.
    auto built = fw::Builder::default_builder().plugin(plugin).build(fw::Context{}, kova_test::fake_backend(platform));
    EXPECT_TRUE(built.ok());
    app.emplace(std::move(*built));
  }

  // The command is named with the "plugin:dialog|" prefix, which is the name error messages quote.
  // For a chooser command the returned answer stays unanswered until the test calls the matching
  // pending callback.
  std::shared_ptr<kova_test::RecordedAnswer> call(const std::string& command, Json args) {
    auto c = kova_test::recorded_call("plugin:dialog|" + command, std::move(args));
    fw::AppHandle handle = app->handle();
    fw::run_plugin_command(plugin, fw::PluginCall{handle, command, {}}, std::move(c.invoke));
    return c.answer;
  }
  // Asks the app's GrantedPaths state whether p, as a string, is covered by any grant made so far.
  bool granted(const std::filesystem::path& p) {
    return app->handle().plugin_state().try_get<fw::GrantedPaths>()->covers(p.string());
  }
  const std::vector<FileDialogRequest>& requests() const { return platform->dialogs; }
  std::vector<FileDialogDone>& pending() { return platform->pending_dialogs; }

  kova_test::TempFolder folder{"kova-dialog"};
  std::filesystem::path root;
  std::shared_ptr<kova_test::FakePlatform> platform = std::make_shared<kova_test::FakePlatform>();
  fw::Plugin plugin = fw::dialog::dialog_plugin();
  std::optional<fw::App> app;
};

TEST_F(DialogPlugin, TheAnswerWaitsForTheUserAndCancelIsNull) {
  auto a = call("save", {{"options", {{"title", "Export"}}}});
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].kind, ChooserKind::Save);
  EXPECT_EQ(requests()[0].title, "Export");
  // The chooser is open but nobody has picked yet. Calling the pending callback with nullopt then
  // plays a cancel, and the cancel resolves the call successfully with null.
  EXPECT_FALSE(a->answered);
  pending()[0](std::nullopt);
  EXPECT_TRUE(a->ok);
  EXPECT_TRUE(a->value.is_null());
}

// Granting depends on the kind of pick. A save grants exactly the chosen file, and a plain folder
// pick grants the folder but not files inside it. A recursive folder pick grants everything below
// the folder but nothing beside it.
TEST_F(DialogPlugin, EachPickIsGrantedForTheRun) {
  auto save = call("save", {{"options", Json::object()}});
  pending().back()(std::vector<std::string>{(root / "out.csv").string()});
  EXPECT_EQ(save->value, Json((root / "out.csv").string()));
  EXPECT_TRUE(granted(root / "out.csv"));
  EXPECT_FALSE(granted(root / "other.csv"));

  auto files = call("open", {{"options", {{"multiple", true}}}});
  pending().back()(std::vector<std::string>{(root / "a.csv").string(), (root / "b.csv").string()});
  EXPECT_EQ(files->value, Json::parse("[\"" + (root / "a.csv").string() + "\", \"" + (root / "b.csv").string() + "\"]"));
  EXPECT_TRUE(granted(root / "a.csv") && granted(root / "b.csv"));

  auto folder = call("open", {{"options", {{"directory", true}}}});
  pending().back()(std::vector<std::string>{(root / "folder").string()});
  EXPECT_EQ(folder->value, Json((root / "folder").string()));
  EXPECT_TRUE(granted(root / "folder"));
  EXPECT_FALSE(granted(root / "folder" / "x.txt"));

  auto recursive = call("open", {{"options", {{"directory", true}, {"recursive", true}}}});
  pending().back()(std::vector<std::string>{(root / "folder" / "sub").string()});
  EXPECT_TRUE(granted(root / "folder" / "sub" / "deep" / "x.txt"));
  EXPECT_FALSE(granted(root / "folder" / "y.txt"));
  EXPECT_EQ(requests().back().kind, ChooserKind::OpenFolders);
}

// Invalid options and unknown commands are answered at once with an error string. They never reach
// the platform, so no chooser request is recorded.
TEST_F(DialogPlugin, BadOptionsAndOtherCommandsAreRefusedWithoutAChooser) {
  auto bad = call("open", {{"options", {{"multiple", 1}}}});
  EXPECT_TRUE(bad->answered);
  EXPECT_FALSE(bad->ok);
  EXPECT_NE(bad->value.get<std::string>().find("invalid args `options` for command `plugin:dialog|open`"),
            std::string::npos);
  auto message = call("message", {{"message", "hi"}});
  EXPECT_FALSE(message->ok);
  EXPECT_EQ(message->value, "unknown command message of plugin dialog");
  EXPECT_TRUE(requests().empty());
}

}  // namespace
