// The process layer against small child programs (shell scripts and the probe).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "plugins/shell/spawn.hpp"

namespace fw::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-shell-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path script(const std::string& name, const std::string& body) {
    fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  Spawned start(const fs::path& program) {
    auto spawned = spawn(Command{program});
    if (!spawned) ADD_FAILURE() << spawned.error().message;
    return std::move(*spawned);
  }

  // Every event up to the channel's close; kills the child if that takes too long.
  static std::vector<CommandEvent> collect(Spawned& spawned, std::chrono::seconds limit = 20s) {
    auto all = std::async(std::launch::async, [&] {
      std::vector<CommandEvent> events;
      while (auto e = spawned.events.recv()) events.push_back(std::move(*e));
      return events;
    });
    if (all.wait_for(limit) != std::future_status::ready) {
      ADD_FAILURE() << "the events did not end in time";
      (void)spawned.child.kill();
    }
    return all.get();
  }

  static std::vector<std::string> lines_of(const std::vector<CommandEvent>& events, bool stdout_lines) {
    std::vector<std::string> lines;
    for (const auto& e : events) {
      if (stdout_lines) {
        if (auto* line = std::get_if<event::Stdout>(&e)) lines.push_back(line->bytes);
      } else if (auto* line = std::get_if<event::Stderr>(&e)) {
        lines.push_back(line->bytes);
      }
    }
    return lines;
  }

  // The termination, checked to be the last event and the only one.
  static event::Terminated termination_of(const std::vector<CommandEvent>& events) {
    int count = 0;
    for (const auto& e : events) count += std::holds_alternative<event::Terminated>(e);
    EXPECT_EQ(count, 1);
    if (events.empty() || !std::holds_alternative<event::Terminated>(events.back())) {
      ADD_FAILURE() << "the termination is not the last event";
      return {};
    }
    return std::get<event::Terminated>(events.back());
  }

  fs::path dir_;
};

TEST_F(ProcessTest, OutputArrivesInLinesPerStreamThenTheTermination) {
  auto spawned = start(script("talk", R"(printf 'one\ntwo\r\nthree'
printf 'e1\n' >&2
printf '\n' >&2)"));
  auto events = collect(spawned);
  EXPECT_EQ(lines_of(events, true), (std::vector<std::string>{"one\n", "two\r\n", "three"}));
  EXPECT_EQ(lines_of(events, false), (std::vector<std::string>{"e1\n", "\n"}));
  auto end = termination_of(events);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(end.signal, std::nullopt);
}

TEST_F(ProcessTest, TerminationWaitsForAllOutputOfAChildThatEndsAtOnce) {
  auto spawned = start(script("many", "seq 1 20000; seq 1 5000 >&2"));
  auto events = collect(spawned);
  auto out = lines_of(events, true);
  ASSERT_EQ(out.size(), 20000u);
  EXPECT_EQ(out.front(), "1\n");
  EXPECT_EQ(out.back(), "20000\n");
  EXPECT_EQ(lines_of(events, false).size(), 5000u);
  EXPECT_EQ(termination_of(events).code, 0);
}

TEST_F(ProcessTest, ReportsExitCodesAndSignalsAsTheyAre) {
  struct Case {
    const char* body;
    std::optional<int> code;
    std::optional<int> signal;
  };
  for (const Case& c : {Case{"exit 3", 3, std::nullopt}, Case{"exit 255", 255, std::nullopt},
                        Case{"kill -TERM $$", std::nullopt, SIGTERM}}) {
    SCOPED_TRACE(c.body);
    auto spawned = start(script("ends", c.body));
    auto end = termination_of(collect(spawned));
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(end.signal, c.signal);
  }
}

TEST_F(ProcessTest, KillEndsTheChildAndCountsAsDoneOnceItHasEnded) {
  auto spawned = start(script("sleeper", "exec sleep 30"));
  ASSERT_TRUE(spawned.child.kill().ok());
  auto end = termination_of(collect(spawned));
  EXPECT_EQ(end.code, std::nullopt);
  EXPECT_EQ(end.signal, SIGKILL);
  EXPECT_TRUE(spawned.child.kill().ok());  // reaped: no signal goes out, no failure
}

TEST_F(ProcessTest, DroppingTheChildClosesStandardInputAndLeavesItRunning) {
  auto spawned = start(script("reader", "cat >/dev/null; echo stdin closed"));
  { Child dropped = std::move(spawned.child); }
  std::vector<CommandEvent> events;
  while (auto e = spawned.events.recv()) events.push_back(std::move(*e));
  EXPECT_EQ(lines_of(events, true), std::vector<std::string>{"stdin closed\n"});
  EXPECT_EQ(termination_of(events).code, 0);
}

TEST_F(ProcessTest, RunsWithNoArgumentsAndTheInheritedEnvironmentAndFolder) {
  ::setenv("KOVA_SHELL_TEST_VALUE", "inherited value", 1);
  fs::path before = fs::current_path();
  fs::current_path(dir_);
  auto spawned = start(script("where", R"(echo "$#"; echo "$KOVA_SHELL_TEST_VALUE"; pwd -P)"));
  fs::current_path(before);
  ::unsetenv("KOVA_SHELL_TEST_VALUE");
  auto events = collect(spawned);
  EXPECT_EQ(lines_of(events, true),
            (std::vector<std::string>{"0\n", "inherited value\n", fs::canonical(dir_).string() + "\n"}));
}

TEST_F(ProcessTest, CarriageReturnEndingOneReadAndLineFeedInTheNextGiveTwoLines) {
  auto spawned = start(script("split", R"(printf 'abc\r'; sleep 0.3; printf '\ndef\n')"));
  EXPECT_EQ(lines_of(collect(spawned), true), (std::vector<std::string>{"abc\r", "\n", "def\n"}));
}

TEST_F(ProcessTest, LongLineWithoutEndingComesOutWhole) {
  auto spawned = start(script("long", "head -c 200000 /dev/zero | tr '\\0' x"));
  auto out = lines_of(collect(spawned), true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::string(200000, 'x'));
}

TEST_F(ProcessTest, OutputIsStillDrainedAfterTheReceiverIsDropped) {
  fs::path marker = dir_ / "finished";
  auto spawned = start(script("flood", "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; : > '" +
                                           marker.string() + "'"));
  { EventReceiver dropped = std::move(spawned.events); }
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(marker)) << "the child blocked on a full pipe";
  (void)spawned.child.kill();
}

TEST_F(ProcessTest, SpawnFailuresAreDescribed) {
  fs::path not_executable = dir_ / "plain";
  std::ofstream(not_executable) << "just text\n";
  struct Case {
    fs::path program;
    const char* cause;
  };
  for (const Case& c : {Case{dir_ / "missing", "No such file or directory"}, Case{not_executable, "Permission denied"}}) {
    auto spawned = spawn(Command{c.program});
    ASSERT_FALSE(spawned.ok()) << c.program;
    EXPECT_NE(spawned.error().message.find(c.cause), std::string::npos) << spawned.error().message;
    EXPECT_NE(spawned.error().message.find(c.program.string()), std::string::npos) << spawned.error().message;
  }
}

// The probe spawns a sleeper from a thread that ends at once; the sleeper must
// live on, and die with the probe when the probe is killed.
TEST_F(ProcessTest, ChildDiesWithItsParentProcessNotWithTheSpawningThread) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned sleeper comes to us
  fs::path sleeper = script("sleeper", "exec sleep 60");
  fs::path probe_link = dir_ / "probe";
  fs::create_symlink(KOVA_SHELL_PROBE, probe_link);
  fs::path middle = script("middle", "exec '" + probe_link.string() + "' spawn-from-thread '" + sleeper.string() + "'");

  auto spawned = start(middle);
  auto first = spawned.events.recv();
  ASSERT_TRUE(first && std::holds_alternative<event::Stdout>(*first));
  pid_t grandchild = std::stoi(std::get<event::Stdout>(*first).bytes);

  std::this_thread::sleep_for(200ms);
  int status = 0;
  EXPECT_EQ(::kill(grandchild, 0), 0) << "the child died with the thread that spawned it";

  ASSERT_TRUE(spawned.child.kill().ok());
  EXPECT_EQ(termination_of(collect(spawned)).signal, SIGKILL);

  pid_t reaped = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    reaped = ::waitpid(grandchild, &status, WNOHANG);
    if (reaped == grandchild) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(reaped, grandchild) << "the grandchild outlived its parent";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(ProcessTest, SidecarIsLookedUpBesideTheRealExecutableThroughLinks) {
  fs::path link = dir_ / "linked-probe";
  fs::create_symlink(KOVA_SHELL_PROBE, link);
  FILE* out = ::popen(("'" + link.string() + "' sidecar-path").c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buffer[4096] = {};
  std::string printed = std::fgets(buffer, sizeof buffer, out) ? buffer : "";
  ASSERT_EQ(::pclose(out), 0);
  fs::path real_folder = fs::canonical(KOVA_SHELL_PROBE).parent_path();
  EXPECT_EQ(printed, (real_folder / "node-server").string() + "\n");
}

}  // namespace
}  // namespace fw::shell
