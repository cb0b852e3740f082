// The plugin's commands as the router hands them over: the granted scope
// records with the call, the paths granted during the run in plugin state.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/app.hpp"
#include "core/granted_paths.hpp"
#include "plugins/fs/open_files.hpp"
#include "plugins/fs/plugin.hpp"
#include "scratch_tree.hpp"
#include "support/environment.hpp"
#include "support/fake_backend.hpp"
#include "support/recording_resolver.hpp"

namespace {

using fs_test::read_file;
using fs_test::ScratchTree;
using fw::Json;

// Builds a whole application with the fs plugin over a fake platform, then drives commands through
// run_plugin_command with a fixed scope record.
class FsCommands : public ::testing::Test {
 protected:
  // The plugin reads the home folder while the application is built.
  void SetUp() override {
    // Runs after every member is built, so HOME already points at the scratch home when the plugin
    // reads it.
    auto built = fw::Builder::default_builder().plugin(plugin).build(fw::Context{}, kova_test::fake_backend(platform_));
    ASSERT_TRUE(built.ok());
    app_.emplace(std::move(*built));
  }

  fw::AppHandle app() const { return app_->handle(); }

  struct Answer {
    bool ok = false;
    Json value;
  };
  // Sends one command as a given window's page would and returns how it was answered; the window
  // decides which page's open files the call sees.
  Answer call(const std::string& command, Json args, const std::string& window = "main") {
    auto c = kova_test::recorded_call("plugin:fs|" + command, std::move(args), window);
    fw::AppHandle handle = app();
    // The scope record goes with each call, so the allowed paths come from record, not from the
    // built application.
    fw::run_plugin_command(plugin, fw::PluginCall{handle, command, {&record}}, std::move(c.invoke));
    // A command that has not answered by the time run_plugin_command returns fails the test.
    EXPECT_TRUE(c.answer->answered) << command;
    return Answer{c.answer->ok, c.answer->value};
  }

  ScratchTree tree;
  // Declared after tree because it reads tree.home, and members are built in declaration order.
  kova_test::ScopedEnv home_{"HOME", tree.home.c_str()};
  // Allows everything below $HOME, which resolves to the scratch home through home_.
  fw::acl::ScopeRecord record{{Json{{"path", "$HOME/**"}}}, {}};
  fw::Plugin plugin = fw::fs::fs_plugin();

 private:
  std::shared_ptr<kova_test::FakePlatform> platform_ = std::make_shared<kova_test::FakePlatform>();
  std::optional<fw::App> app_;
};

TEST_F(FsCommands, WriteFileAndWriteTextFileWriteBelowHome) {
  // Text data is written as given, UTF-8 included, and the answer is null; the missing docs entry
  // is created.
  auto a = call("write_text_file", {{"path", tree.at(tree.home / "docs" / "a.txt")}, {"data", "₹ 1,00,000"}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_TRUE(a.value.is_null());
  EXPECT_EQ(read_file(tree.home / "docs" / "a.txt"), "₹ 1,00,000");

  // write_file takes base64; this payload decodes to the four bytes checked below, replacing the
  // old content.
  auto b = call("write_file", {{"path", tree.at(tree.home / "docs" / "existing.txt")}, {"data", "AAEC/w=="}});
  ASSERT_TRUE(b.ok) << b.value;
  EXPECT_EQ(read_file(tree.home / "docs" / "existing.txt"), std::string("\x00\x01\x02\xff", 4));

  // With append, the text is added after what the first call wrote.
  auto c = call("write_text_file", {{"path", tree.at(tree.home / "docs" / "a.txt")}, {"data", "+more"},
                                    {"options", {{"append", true}}}});
  ASSERT_TRUE(c.ok) << c.value;
  EXPECT_EQ(read_file(tree.home / "docs" / "a.txt"), "₹ 1,00,000+more");
}

// Targets that leave home directly, by "..", through a link, through a dangling link, or by a
// relative name.
TEST_F(FsCommands, RefusedPathsLeaveNothingBehind) {
  const std::string targets[] = {
      tree.at(tree.outside / "x.txt"),
      tree.home.string() + "/../outside/y.txt",
      tree.at(tree.home / "link-out" / "z.txt"),
      tree.at(tree.home / "dangling.txt"),
      "w.txt",
  };
  for (const auto& path : targets) {
    for (const char* command : {"write_text_file", "write_file"}) {
      auto a = call(command, {{"path", path}, {"data", "QQ=="}});
      EXPECT_FALSE(a.ok) << command << " " << path;
      ASSERT_TRUE(a.value.is_string());
      // An rfind at position 0 is a starts-with test on the refusal text.
      EXPECT_EQ(a.value.get<std::string>().rfind("path not allowed: ", 0), 0u) << a.value;
    }
    auto o = call("open", {{"path", path}, {"options", {{"write", true}, {"create", true}}}});
    EXPECT_FALSE(o.ok) << path;
  }
  // The outside folder must still hold just what ScratchTree put there, with the secret unchanged.
  std::vector<std::string> outside;
  for (const auto& e : std::filesystem::directory_iterator(tree.outside)) outside.push_back(e.path().filename());
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"link-in", "secret.txt"}));
  EXPECT_EQ(read_file(tree.outside / "secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(tree.home / "w.txt"));
}

TEST_F(FsCommands, OpenThenWriteGoesToTheOpenedFile) {
  // open answers with an unsigned resource id that later write calls name.
  auto o = call("open", {{"path", tree.at(tree.home / "log.txt")},
                         {"options", {{"write", true}, {"create", true}, {"truncate", true}, {"mode", 0600}}}});
  ASSERT_TRUE(o.ok) << o.value;
  ASSERT_TRUE(o.value.is_number_unsigned());
  auto w1 = call("write", {{"rid", o.value}, {"data", "bGluZSAxCg=="}});
  auto w2 = call("write", {{"rid", o.value}, {"data", "bGluZSAyCg=="}});
  ASSERT_TRUE(w1.ok && w2.ok) << w1.value << w2.value;
  EXPECT_EQ(w1.value, 7);
  EXPECT_EQ(read_file(tree.home / "log.txt"), "line 1\nline 2\n");
  struct stat st;
  ASSERT_EQ(::stat((tree.home / "log.txt").c_str(), &st), 0);
  // The requested mode 0600 reaches the created file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without options the file opens read-only, so writing through this id fails at the write
  // itself.
  auto ro = call("open", {{"path", tree.at(tree.home / "log.txt")}});
  ASSERT_TRUE(ro.ok);
  auto denied = call("write", {{"rid", ro.value}, {"data", "QQ=="}});
  EXPECT_FALSE(denied.ok);
  EXPECT_NE(denied.value.get<std::string>().find("failed to write"), std::string::npos) << denied.value;

  // An id never handed out, and an id sent as a string, are refused.
  EXPECT_FALSE(call("write", {{"rid", 9999}, {"data", "QQ=="}}).ok);
  EXPECT_FALSE(call("write", {{"rid", "1"}, {"data", "QQ=="}}).ok);
}

TEST_F(FsCommands, ClearTextsForBadArgumentsAndFailedWrites) {
  struct Case {
    const char* command;
    Json args;
    const char* text;
  } cases[] = {
      {"write_file", {{"data", "QQ=="}}, "invalid args `path` for command `plugin:fs|write_file`"},
      {"write_file", {{"path", tree.at(tree.home / "a")}, {"data", "not base64!"}}, "not valid base64"},
      {"write_text_file", {{"path", tree.at(tree.home / "a")}, {"data", 5}}, "invalid args `data`"},
      {"write_text_file", {{"path", tree.at(tree.home / "a")}, {"data", "x"}, {"options", {{"create", "no"}}}},
       "invalid args `options`"},
      {"write_text_file", {{"path", tree.at(tree.home / "no-such-dir" / "a.txt")}, {"data", "x"}},
       "failed to open file at path: "},
      {"write_text_file", {{"path", tree.at(tree.home / "docs")}, {"data", "x"}}, "failed to open file at path: "},
      {"write_text_file", {{"path", tree.at(tree.home / "docs" / "existing.txt")}, {"data", "x"},
                           {"options", {{"createNew", true}}}}, "File exists"},
      {"read_file", {{"path", tree.at(tree.home / "docs" / "existing.txt")}}, "unknown command read_file"},
  };
  for (const auto& c : cases) {
    auto a = call(c.command, c.args);
    EXPECT_FALSE(a.ok) << c.command << " " << c.args;
    ASSERT_TRUE(a.value.is_string());
    EXPECT_NE(a.value.get<std::string>().find(c.text), std::string::npos) << a.value;
  }
  // No refused call touched the existing file, and the bad base64 left no file behind.
  EXPECT_EQ(read_file(tree.home / "docs" / "existing.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(tree.home / "a"));
}

// The path lies outside the scope; granting it in the GrantedPaths held in plugin state lets the
// very next call write it.
TEST_F(FsCommands, PathsGrantedDuringTheRunMayBeWritten) {
  const auto target = tree.outside / "picked.txt";
  EXPECT_FALSE(call("write_text_file", {{"path", target.string()}, {"data", "x"}}).ok);
  auto* granted = app().plugin_state().try_get<fw::GrantedPaths>();
  ASSERT_NE(granted, nullptr);
  granted->allow(target.string(), fw::GrantedPaths::Reach::Exact);
  EXPECT_TRUE(call("write_text_file", {{"path", target.string()}, {"data", "x"}}).ok);
  EXPECT_EQ(read_file(target), "x");
}

// Setuid, setgid and sticky bits asked for through both write_text_file and open never reach the
// files.
TEST_F(FsCommands, NoSetIdOrStickyBitFromThePage) {
  const auto file = tree.home / "tool";
  const auto opened = tree.home / "opened";
  ASSERT_TRUE(call("write_text_file", {{"path", file.string()}, {"data", "#!/bin/sh\n"}, {"options", {{"mode", 06755}}}}).ok);
  ASSERT_TRUE(call("open", {{"path", opened.string()}, {"options", {{"write", true}, {"createNew", true}, {"mode", 07700}}}}).ok);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07000, 0u);
  // The owner bits asked for remain, so only the special bits were removed.
  EXPECT_EQ(st.st_mode & 0700, 0700u);
  ASSERT_EQ(::stat(opened.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Counts this process's open descriptors through /proc/self/fd; the iterator's own descriptor is
// counted in every call, so only the difference between two calls is meaningful.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Each page may hold up to kMaxOpenFilesPerPage files; page_ended closes all of that page's files
// and makes their ids stale.
TEST_F(FsCommands, APageHoldsBoundedFilesAndLosesThemWhenItEnds) {
  const int before = open_descriptors();
  auto open = [&](const std::string& name, const std::string& window = "main") {
    return call("open", {{"path", (tree.home / name).string()}, {"options", {{"write", true}, {"create", true}}}}, window);
  };
  std::vector<Json> rids;
  for (std::size_t i = 0; i < fw::fs::kMaxOpenFilesPerPage; ++i) {
    auto a = open("f" + std::to_string(i));
    ASSERT_TRUE(a.ok) << i << ": " << a.value;
    rids.push_back(a.value);
  }
  // The open beyond the bound is refused before any file is created.
  auto refused = open("one-too-many");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "the page already holds 256 open files, the most it may; they are closed when the page reloads");
  EXPECT_FALSE(std::filesystem::exists(tree.home / "one-too-many"));
  // The rest of the program still has descriptors: whole-file writes go on,
  // and another window's page has a bound of its own.
  EXPECT_TRUE(call("write_text_file", {{"path", (tree.home / "saved.txt").string()}, {"data", "x"}}).ok);
  auto other = open("other-window", "second");
  ASSERT_TRUE(other.ok);
  // Ids belong to the page that opened them; the same id is refused from another window and
  // accepted from its own.
  EXPECT_FALSE(call("write", {{"rid", other.value}, {"data", "QQ=="}}).ok) << "a page wrote to another page's file";
  EXPECT_TRUE(call("write", {{"rid", other.value}, {"data", "QQ=="}}, "second").ok);

  plugin.page_ended(app(), "main");
  // Only the file opened by the second window is still open.
  EXPECT_EQ(open_descriptors(), before + 1);  // the second window's file
  auto stale = call("write", {{"rid", rids.front()}, {"data", "QQ=="}});
  EXPECT_FALSE(stale.ok);
  EXPECT_NE(stale.value.get<std::string>().find("is invalid"), std::string::npos) << stale.value;
  // After the page ends, the same window may open files again.
  EXPECT_TRUE(open("after-reload").ok);
  plugin.page_ended(app(), "main");
  plugin.page_ended(app(), "second");
  // Ending both pages closes every file the test opened.
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(FsCommands, AFifoInHomeDoesNotHoldUpTheCall) {
  // Opening a FIFO for writing with no reader could wait forever; the call must come back refused
  // instead.
  ASSERT_EQ(::mkfifo((tree.home / "pipe").c_str(), 0600), 0);
  auto a = call("write_text_file", {{"path", tree.at(tree.home / "pipe")}, {"data", "x"}});
  EXPECT_FALSE(a.ok);
}

}  // namespace
