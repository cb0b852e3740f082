// The process layer against small child programs (shell scripts and the probe).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "plugins/shell/spawn.hpp"
#include "support/environment.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace fw::shell {
namespace {

namespace fs = std::filesystem;
using kova_test::eventually;
using namespace std::chrono_literals;

// Each test gets its own temporary folder, in which its scripts and marker files are written.
class ProcessTest : public ::testing::Test {
 protected:
  fs::path script(const std::string& name, const std::string& body) {
    return kova_test::write_shell_script(dir_ / name, body);
  }

  Spawned start(const fs::path& program) {
    auto spawned = spawn(Command{program});
    if (!spawned) ADD_FAILURE() << spawned.error().message;
    return std::move(*spawned);
  }

  // Every event up to the channel's close; kills the child if that takes too long.
  static std::vector<CommandEvent> collect(Spawned& spawned, std::chrono::seconds limit = 20s) {
    // Events are received in an async task so that wait_for can set a time limit. On timeout the
    // child is killed so that its events can end and get() returns.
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

  // Picks the bytes of the Stdout or the Stderr events, in the order they arrived.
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
    // Any count other than one Terminated event is a failure. When the last event is not a
    // termination, an empty value is returned so that the caller's checks fail instead of reading
    // a missing alternative.
    int count = 0;
    for (const auto& e : events) count += std::holds_alternative<event::Terminated>(e);
    EXPECT_EQ(count, 1);
    if (events.empty() || !std::holds_alternative<event::Terminated>(events.back())) {
      ADD_FAILURE() << "the termination is not the last event";
      return {};
    }
    return std::get<event::Terminated>(events.back());
  }

  // Running, and not only a zombie waiting to be reaped.
  static bool running(pid_t pid) {
    // In /proc/<pid>/stat, the state letter follows the command name's closing parenthesis and a
    // space; rfind is used because the name may itself contain ')'. 'Z' marks a zombie. A process
    // already reaped has no file, the text is empty, and the result is false.
    const std::string text = kova_test::read_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] != 'Z';
  }

  // The process ids in `list`, one a line, once there are `count` of them.
  static std::vector<pid_t> wait_for_ids(const fs::path& list, std::size_t count) {
    std::vector<pid_t> ids;
    // The file is reread on every try, because the scripts append ids while they run.
    eventually([&] {
      ids.clear();
      std::ifstream in(list);
      for (pid_t id; in >> id;) ids.push_back(id);
      return ids.size() >= count;
    });
    return ids;
  }

  // folder_ is declared before dir_ so it is initialised first, since dir_ is taken from its path.
  kova_test::TempFolder folder_{"kova-shell-test"};
  const fs::path dir_ = folder_.path();
};

TEST_F(ProcessTest, OutputArrivesInLinesPerStreamThenTheTermination) {
  // "three" has no ending and is emitted when the pipe ends; "two\r\n" keeps its carriage return
  // inside the line.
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
  // The child writes 20000 and 5000 lines and exits at once. Every one of them must arrive before
  // the termination event.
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
  // Codes pass through unchanged, 255 included. kill -TERM $$ signals the shell itself, so there
  // is no code and the signal is SIGTERM.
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
  // The child has already been reaped, so this kill sends nothing and still succeeds.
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
  Spawned spawned = [&] {
    // The variable and the working folder are set only around the spawn and restored straight
    // afterwards. The child keeps what was in effect when it started: "$#" prints 0 arguments, and
    // pwd -P is compared with canonical(dir_) because the temporary path may lie behind a symlink.
    kova_test::ScopedEnv value("KOVA_SHELL_TEST_VALUE", "inherited value");
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    auto started = start(script("where", R"(echo "$#"; echo "$KOVA_SHELL_TEST_VALUE"; pwd -P)"));
    fs::current_path(before);
    return started;
  }();
  auto events = collect(spawned);
  EXPECT_EQ(lines_of(events, true),
            (std::vector<std::string>{"0\n", "inherited value\n", fs::canonical(dir_).string() + "\n"}));
}

TEST_F(ProcessTest, CarriageReturnEndingOneReadAndLineFeedInTheNextGiveTwoLines) {
  // The 0.3 s sleep puts the carriage return and the line feed into separate reads, which gives
  // the same three lines as the matching LineCutter case.
  auto spawned = start(script("split", R"(printf 'abc\r'; sleep 0.3; printf '\ndef\n')"));
  EXPECT_EQ(lines_of(collect(spawned), true), (std::vector<std::string>{"abc\r", "\n", "def\n"}));
}

TEST_F(ProcessTest, LongLineWithoutEndingComesOutWhole) {
  // 200000 bytes of 'x' with no line ending must come out as a single event at the pipe's end.
  auto spawned = start(script("long", "head -c 200000 /dev/zero | tr '\\0' x"));
  auto out = lines_of(collect(spawned), true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::string(200000, 'x'));
}

// Read to the end, not closed: the writes succeed (a write to a closed pipe
// would end the writer with SIGPIPE) and none blocks on a full pipe.
TEST_F(ProcessTest, OutputIsStillDrainedAfterTheReceiverIsDropped) {
  fs::path marker = dir_ / "finished";
  // The marker is written only after both 1 MiB floods finish. "0 0" means head, the last command
  // in each pipeline, exited with status 0 both times.
  auto spawned = start(script("flood", "yes | head -c 1048576; out=$?\n"
                                       "yes | head -c 1048576 >&2\n"
                                       "echo \"$out $?\" > '" + marker.string() + "'"));
  { EventReceiver dropped = std::move(spawned.events); }
  auto finished = [&] {
    std::ifstream in(marker);
    std::string line;
    return std::getline(in, line) ? line : std::string();
  };
  EXPECT_TRUE(eventually([&] { return !finished().empty(); })) << "the child blocked on a full pipe";
  EXPECT_EQ(finished(), "0 0");
  (void)spawned.child.kill();
}

TEST_F(ProcessTest, SpawnFailuresAreDescribed) {
  fs::path not_executable = dir_ / "plain";
  // The file is written without execute permission, so spawning it fails with EACCES. The missing
  // path fails with ENOENT. Both messages must also name the program.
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

// A server that starts every kind of descendant that might outlive it and
// writes the id of each, and its own, to `list`, six in all. In order: a
// background child; a grandchild, orphaned at once, that keeps the output
// pipes; a child that ignores SIGTERM; a daemon in a session of its own whose
// parent has ended; the wrapper's real server, which it waits for.
std::string busy_tree(const fs::path& list) {
  // The script appends six ids to the list. setsid -f passes the list path as $0 to the inner
  // shell, so that shell writes its own $$ before exec replaces it with sleep. The id recorded is
  // therefore the sleep's.
  return "pids='" + list.string() + R"('
sleep 3021 & echo $! >> "$pids"
(sleep 3024 & echo $! >> "$pids")
(trap '' TERM; exec sleep 3026) & echo $! >> "$pids"
setsid -f sh -c 'echo $$ >> "$0"; exec sleep 3027' "$pids" </dev/null >/dev/null 2>&1
sleep 3023 & echo $! >> "$pids"
echo $$ >> "$pids"
wait)";
}

// The probe spawns the busy tree from a thread that ends at once; the tree
// lives on, and ends when the probe kills it or when the probe itself ends.
TEST_F(ProcessTest, TheWholeTreeEndsWithItsKillAndWithTheSpawningProcess) {
  // Each case ends the probe in a different way and states whether the probe itself should still
  // be running afterwards.
  struct Case {
    const char* name;
    std::function<void(Spawned& probe)> end;
    bool spawner_lives;
  };
  fs::path list = dir_ / "tree-ids";
  fs::path tree = script("tree", busy_tree(list));
  // The middle script execs the probe, so the spawned child's pid is the probe's own.
  fs::path middle =
      script("middle", std::string("exec '") + KOVA_SHELL_PROBE + "' spawn-from-thread '" + tree.string() + "'");
  for (const Case& c : {
           // The probe kills its child at the end of its standard input.
           Case{"kill", [](Spawned& probe) { Child closes_stdin = std::move(probe.child); }, true},
           Case{"SIGTERM of the spawning process", [](Spawned& probe) { ::kill(probe.child.pid(), SIGTERM); }, false},
           Case{"SIGKILL of the spawning process", [](Spawned& probe) { ::kill(probe.child.pid(), SIGKILL); }, false},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove(list);
    auto probe = start(middle);
    pid_t probe_pid = probe.child.pid();
    // The probe prints only after its spawn has returned, so its first line shows the spawning
    // thread has already ended.
    auto first = probe.events.recv();
    ASSERT_TRUE(first && std::holds_alternative<event::Stdout>(*first));
    auto pids = wait_for_ids(list, 6);
    ASSERT_EQ(pids.size(), 6u);
    // The pause gives any process that would die with the spawning thread time to do so before the
    // check.
    std::this_thread::sleep_for(200ms);
    for (pid_t pid : pids) EXPECT_TRUE(running(pid)) << pid << " died with the thread that spawned the tree";

    // In the kill case, dropping the Child closes the probe's stdin; the probe kills the tree and
    // then pauses, so it stays alive. The signal cases end the probe itself, and the tree must end
    // with it.
    c.end(probe);
    EXPECT_TRUE(eventually([&] { return std::none_of(pids.begin(), pids.end(), running); }))
        << "a process of the tree outlived its end";
    EXPECT_EQ(running(probe_pid), c.spawner_lives);
    ::kill(probe_pid, SIGKILL);
    { EventReceiver drained = std::move(probe.events); }
  }
}

TEST_F(ProcessTest, AProgramThatEndsGivesItsOwnCodeAndLeavesWhatItStartedToTheKill) {
  fs::path list = dir_ / "left";
  // The background sleep's streams are redirected so that it holds no output pipe. The script's
  // exit with 3 can then close the output while the sleep runs on, and the later kill must still
  // reach it.
  auto spawned =
      start(script("leaves", "sleep 3028 </dev/null >/dev/null 2>&1 & echo $! > '" + list.string() + "'; exit 3"));
  auto end = termination_of(collect(spawned));
  EXPECT_EQ(end.code, 3);
  EXPECT_EQ(end.signal, std::nullopt);
  auto left = wait_for_ids(list, 1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(running(left[0]));
  ASSERT_TRUE(spawned.child.kill().ok());
  EXPECT_TRUE(eventually([&] { return !running(left[0]); }));
}

// The test plays the real program's part: GTK ignores SIGPIPE, and the web
// engine leaves descriptors open across exec.
TEST_F(ProcessTest, ChildStartsWithDefaultSignalsItsStandardStreamsOnlyAndAnOpenStdin) {
  // While the child is spawned, the parent ignores SIGPIPE and SIGUSR1 and holds an extra
  // descriptor. The child must still report no ignored or blocked signals, only descriptors 0, 1
  // and 2, an open stdin pipe, and a process group of its own. The signal settings are restored
  // afterwards.
  struct sigaction ignore {}, old_pipe {}, old_usr1 {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  ::sigaction(SIGUSR1, &ignore, &old_usr1);
  // F_DUPFD takes the lowest free descriptor of at least 10 and does not set close-on-exec on it.
  int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 10);
  auto spawned = start(script("report", std::string("exec '") + KOVA_SHELL_PROBE + "' report"));
  ::close(leaked);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::sigaction(SIGUSR1, &old_usr1, nullptr);
  EXPECT_EQ(lines_of(collect(spawned), true),
            (std::vector<std::string>{"SigIgn:\t0000000000000000\n", "SigBlk:\t0000000000000000\n", "fds: 0 1 2\n",
                                      "stdin: open pipe\n", "group: its own\n"}));
}

TEST_F(ProcessTest, SpawnFailsWhenNoKeeperLiesBesideTheExecutable) {
  fs::path lonely = dir_ / "lonely-probe";
  fs::copy_file(KOVA_SHELL_PROBE, lonely);
  fs::permissions(lonely, fs::perms::owner_all);
  // The copied probe has no process-keeper beside it, so spawn-from-thread prints the failure and
  // exits with 2. The message names the keeper in the copy's resolved folder.
  FILE* out = ::popen(("'" + lonely.string() + "' spawn-from-thread /bin/true").c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buffer[4096] = {};
  std::string printed = std::fgets(buffer, sizeof buffer, out) ? buffer : "";
  EXPECT_EQ(WEXITSTATUS(::pclose(out)), 2);
  EXPECT_EQ(printed, "spawn failed: cannot start \"" + (fs::canonical(dir_) / "process-keeper").string() +
                         "\": No such file or directory\n");
}

TEST_F(ProcessTest, SidecarIsLookedUpBesideTheRealExecutableThroughLinks) {
  fs::path link = dir_ / "linked-probe";
  // Launched through a symlink, the probe must still look for the sidecar in the folder of the
  // real executable, not the folder of the link.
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
