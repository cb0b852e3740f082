// The supervising task run directly, with small scripts as the server and the
// log under a temporary XDG_DATA_HOME.
#include "server/supervisor.hpp"

#include <signal.h>
#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "server/sidecar_handle.hpp"

namespace kova_lib::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Restores one environment entry when the test ends.
class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedEnv() {
    if (value_) ::setenv(name_, value_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class SupervisorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-supervisor-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    inner_->state.manage(SidecarHandle{});
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path script(const std::string& body) {
    fs::path path = dir_ / "node-server";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  fs::path log_path() const { return dir_ / "data" / "KOVA" / "sidecar.log"; }

  std::string log() const {
    std::ifstream in(log_path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The log with every timestamp replaced by "T", after checking its form.
  std::string log_without_times() const {
    std::string text = log();
    static const std::regex stamp(R"(\[(\d{13})\] )");
    return std::regex_replace(text, stamp, "[T] ");
  }

  SidecarHandle& state() { return *app_.try_state<SidecarHandle>(); }

  static bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

  static bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  SavedEnv saved_xdg_{"XDG_DATA_HOME"};
  SavedEnv saved_home_{"HOME"};
  fs::path dir_;
  std::shared_ptr<fw::AppInner> inner_ = std::make_shared<fw::AppInner>();
  fw::AppHandle app_{inner_};
};

TEST_F(SupervisorTest, LogsTheBannerThenEveryEventInOrderThenTheEnd) {
  auto server = script(R"(printf 'early one\nearly two\n'
printf '\n' >&2
printf 'abc\r\n'
printf '  two blanks\n'
printf 'bad \377 byte\n'
exit 3)");
  supervise_sidecar(app_, fw::shell::Command{server});  // returns once the server and its output have ended
  std::vector<std::string> records, out_records, err_records;
  std::stringstream lines(log_without_times());
  for (std::string line; std::getline(lines, line);) {
    records.push_back(line);
    if (line.starts_with("[T] [OUT]")) out_records.push_back(line);
    if (line.starts_with("[T] [ERR]")) err_records.push_back(line);
  }
  ASSERT_EQ(records.size(), 9u) << log();
  EXPECT_EQ(records[0], "");
  EXPECT_EQ(records[1], "[T] --- sidecar starting ---");
  // Each stream keeps its order; the two streams are read apart.
  EXPECT_EQ(out_records, (std::vector<std::string>{"[T] [OUT] early one", "[T] [OUT] early two", "[T] [OUT] abc",
                                                   "[T] [OUT]   two blanks", "[T] [OUT] bad \xEF\xBF\xBD byte"}));
  EXPECT_EQ(err_records, std::vector<std::string>{"[T] [ERR]"});
  EXPECT_EQ(records.back(), "[T] [TERMINATED] code=Some(3) signal=None");
  EXPECT_TRUE(log().ends_with("\n")) << "every record ends in a line feed";
  // The ended server's handle stays until the stop, which then counts as done.
  EXPECT_TRUE(state().child.has_value());
  stop_sidecar(app_);
  EXPECT_FALSE(state().child.has_value());
}

TEST_F(SupervisorTest, AnExistingLogKeepsItsContentAndGainsAnEmptyLineAndABanner) {
  fs::create_directories(log_path().parent_path());
  std::ofstream(log_path()) << "[1] [OUT] from before\n";
  supervise_sidecar(app_, fw::shell::Command{script("exit 0")});
  EXPECT_EQ(log_without_times(),
            "[1] [OUT] from before\n"
            "\n[T] --- sidecar starting ---\n"
            "[T] [TERMINATED] code=Some(0) signal=None\n");
}

TEST_F(SupervisorTest, StopKillsTheRunningServerOnceAndASecondStopDoesNothing) {
  std::thread task([&] { supervise_sidecar(app_, fw::shell::Command{script("echo up; exec sleep 30")}); });
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(state().mutex);
    return state().child.has_value();
  }));
  pid_t pid = state().child->pid();
  ASSERT_TRUE(eventually([&] { return log().find("[OUT] up") != std::string::npos; }));
  stop_sidecar(app_);
  EXPECT_FALSE(state().child.has_value());
  stop_sidecar(app_);  // nothing left to stop
  task.join();
  EXPECT_TRUE(process_gone(pid));
  EXPECT_THAT(log(), ::testing::EndsWith("] [TERMINATED] code=None signal=Some(9)\n"));
}

TEST_F(SupervisorTest, WithoutALogPlaceTheServerStillRunsAndIsStopped) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> arrange;
  };
  for (const Case& c : {
           Case{"no data folder", [](const fs::path&) {
                  ::unsetenv("XDG_DATA_HOME");
                  ::unsetenv("HOME");
                }},
           Case{"a file where the KOVA folder goes", [](const fs::path& dir) {
                  fs::create_directories(dir / "data");
                  std::ofstream(dir / "data" / "KOVA") << "not a folder\n";
                }},
       }) {
    SCOPED_TRACE(c.name);
    c.arrange(dir_);
    supervise_sidecar(app_, fw::shell::Command{script("exec sleep 30")});  // returns without logging
    ASSERT_TRUE(state().child.has_value());
    pid_t pid = state().child->pid();
    EXPECT_FALSE(process_gone(pid));
    EXPECT_FALSE(fs::is_regular_file(log_path()));
    stop_sidecar(app_);
    EXPECT_TRUE(eventually([&] { return process_gone(pid); }));
  }
}

TEST_F(SupervisorTest, StopWithoutTheStateRegisteredDoesNothing) {
  auto bare = std::make_shared<fw::AppInner>();
  stop_sidecar(fw::AppHandle(bare));
}

using SupervisorDeathTest = SupervisorTest;

TEST_F(SupervisorDeathTest, AMissingServerIsFatalAndLeavesNoLogRecord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(supervise_sidecar(app_, fw::shell::Command{dir_ / "node-server"}),
               "Failed to start API server: .*node-server.*No such file or directory");
  EXPECT_FALSE(fs::exists(log_path()));
}

}  // namespace
}  // namespace kova_lib::server
