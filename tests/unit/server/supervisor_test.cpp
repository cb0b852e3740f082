// The supervising task run directly, with small scripts as the server and the
// log under a temporary XDG_DATA_HOME.
#include "server/supervisor.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/unique_fd.hpp"
#include "server/sidecar_handle.hpp"
#include "support/environment.hpp"
#include "support/eventually.hpp"
#include "support/fake_backend.hpp"
#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace kova_lib::server {
namespace {

namespace fs = std::filesystem;
using kova_test::eventually;
using kova_test::read_file;
using namespace std::chrono_literals;

// The application as the supervisor sees it, with the server's state
// registered or not.
fw::App app_on_fake_platform(bool with_state) {
  auto builder = fw::Builder::default_builder();
  if (with_state) builder.manage(SidecarHandle{});
  auto app = builder.build(fw::Context{}, kova_test::fake_backend(std::make_shared<kova_test::FakePlatform>()));
  if (!app) std::abort();
  return std::move(*app);
}

class SupervisorTest : public ::testing::Test {
 protected:
  fs::path script(const std::string& body) { return kova_test::write_shell_script(dir_ / "node-server", body); }

  fs::path log_path() const { return dir_ / "data" / "KOVA" / "sidecar.log"; }

  std::string log() const { return read_file(log_path()); }

  // The log with every timestamp replaced by "T", after checking its form.
  std::string log_without_times() const {
    std::string text = log();
    static const std::regex stamp(R"(\[(\d{13})\] )");
    return std::regex_replace(text, stamp, "[T] ");
  }

  SidecarHandle& state() { return *app_.try_state<SidecarHandle>(); }

  static bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

  static std::uint64_t now() {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  }

  kova_test::TempFolder folder_{"kova-supervisor-test"};
  const fs::path dir_ = folder_.path();
  kova_test::ScopedEnv xdg_data_home_{"XDG_DATA_HOME", (dir_ / "data").c_str()};
  kova_test::ScopedEnv home_{"HOME"};
  fw::App built_ = app_on_fake_platform(true);
  fw::AppHandle app_ = built_.handle();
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

TEST_F(SupervisorTest, EachRecordIsStampedWhenItIsWritten) {
  auto before = now();
  supervise_sidecar(app_, fw::shell::Command{script("echo one; sleep 0.4; echo two")});
  auto after = now();
  std::vector<std::uint64_t> stamps;
  static const std::regex stamp(R"(^\[(\d{13})\] )");
  std::stringstream lines(log());
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, stamp)) stamps.push_back(std::stoull(m[1]));
  }
  ASSERT_EQ(stamps.size(), 4u) << log();  // banner, two lines, the end
  EXPECT_GE(stamps.front(), before);
  EXPECT_LE(stamps.back(), after);
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end())) << log();
  EXPECT_GE(stamps[2] - stamps[1], 350u) << "the server's pause does not show between its lines:\n" << log();
}

// Nothing to log into, or nothing that may serve as the log: no log for the
// run, the supervising task ends at once, and the server's output is still
// read to its end (a write to a closed pipe would fail) while it runs on
// until the stop.
TEST_F(SupervisorTest, WithoutARegularLogFileTheServerRunsOnDrainedAndIsStopped) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const fs::path kova = dir_ / "data" / "KOVA";
  const fs::path drained = dir_ / "drained";
  fw::UniqueFd fifo_reader;
  auto server = script("yes | head -c 1048576; out=$?\n"
                       "yes | head -c 1048576 >&2; err=$?\n"
                       "echo \"$out $err\" > '" + drained.string() + "'\n"
                       "exec sleep 30");
  for (const Case& c : {
           Case{"no data folder", [] {
                  ::unsetenv("XDG_DATA_HOME");
                  ::unsetenv("HOME");
                }},
           Case{"a file where the KOVA folder goes", [&] {
                  fs::create_directories(kova.parent_path());
                  std::ofstream(kova) << "not a folder\n";
                }},
           Case{"a folder at the log's place", [&] { fs::create_directories(log_path()); }},
           Case{"a FIFO nobody reads", [&] {
                  fs::create_directories(kova);
                  ASSERT_EQ(::mkfifo(log_path().c_str(), 0600), 0);
                }},
           Case{"a FIFO that is read", [&] {
                  fs::create_directories(kova);
                  ASSERT_EQ(::mkfifo(log_path().c_str(), 0600), 0);
                  fifo_reader.reset(::open(log_path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                }},
           Case{"a device", [&] {
                  fs::create_directories(kova);
                  fs::create_symlink("/dev/null", log_path());
                }},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    fs::remove(drained);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    c.arrange();
    auto task = std::async(std::launch::async, [&] { supervise_sidecar(app_, fw::shell::Command{server}); });
    if (task.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << "the supervising task went on as if it had a log";
      fw::UniqueFd unblock(::open(log_path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      stop_sidecar(app_);
      task.wait();
      continue;
    }
    ASSERT_TRUE(state().child.has_value());
    pid_t pid = state().child->pid();
    EXPECT_TRUE(eventually([&] { return read_file(drained) == "0 0\n"; }))
        << "the server's output was not read to its end: " << read_file(drained);
    EXPECT_FALSE(process_gone(pid));
    EXPECT_FALSE(fs::is_regular_file(log_path()));
    if (fifo_reader) {
      char byte;
      EXPECT_LE(::read(fifo_reader.get(), &byte, 1), 0) << "records went into the FIFO";
      fifo_reader.reset();
    }
    stop_sidecar(app_);
    EXPECT_TRUE(eventually([&] { return process_gone(pid); }));
  }
}

TEST_F(SupervisorTest, StopWithoutTheStateRegisteredDoesNothing) {
  stop_sidecar(app_on_fake_platform(false).handle());
}

using SupervisorDeathTest = SupervisorTest;

// A limit on the file size makes writes past it fail, as a full disk does
// (SIGXFSZ ignored, the write fails with EFBIG); the death test's own process
// keeps the limit from the others. The limit is lifted once a record has been
// cut: the next records follow whatever reached the file.
TEST_F(SupervisorDeathTest, AFailedLogWriteLosesOnlyWhatDidNotFit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto limited_run = [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{200, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    fs::path go = dir_ / "go";
    auto server = script("printf '%0300d\\n' 0\n"
                         "while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done\n"
                         "echo after");
    std::thread task([&] { supervise_sidecar(app_, fw::shell::Command{server}); });
    bool cut = eventually([&] { return fs::exists(log_path()) && fs::file_size(log_path()) == 200; });
    limit.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::ofstream{go};
    task.join();
    std::string text = log();
    fs::remove_all(dir_);
    static const std::regex rest(
        R"(^\[\d{13}\] \[OUT\] after\n\[\d{13}\] \[TERMINATED\] code=Some\(0\) signal=None\n$)");
    bool logged_on = cut && text.size() > 200 && std::regex_search(text.substr(200), rest);
    std::fprintf(stderr, "%s", text.c_str());
    std::_Exit(logged_on ? 0 : 1);
  };
  EXPECT_EXIT(limited_run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SupervisorDeathTest, AMissingServerIsFatalAndLeavesNoLogRecord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(supervise_sidecar(app_, fw::shell::Command{dir_ / "node-server"}),
               "Failed to start API server: .*node-server.*No such file or directory");
  EXPECT_FALSE(fs::exists(log_path()));
}

}  // namespace
}  // namespace kova_lib::server
