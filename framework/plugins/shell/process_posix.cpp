// Starting a child on Linux. The spawning thread forks and execs the process
// keeper (keeper_main.cpp), which starts the program as the leader of a new
// process group and, as a child subreaper, ends the program's whole tree when
// it is killed or when this process goes. The fork happens on the spawning
// thread, which lives as long as the process: the keeper's parent-death
// signal follows the thread that forked it.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <latch>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/errno_text.hpp"
#include "plugins/shell/clean_start.hpp"
#include "plugins/shell/keeper_protocol.hpp"
#include "plugins/shell/output_reader.hpp"
#include "plugins/shell/program_path.hpp"
#include "plugins/shell/spawn.hpp"
#include "plugins/shell/spawner_thread.hpp"

extern char** environ;

namespace fw::shell {
namespace {

std::string describe_errno(const std::string& what, int error) {
  return what + ": " + errno_text(error);
}

// Both ends close on exec and sit above the descriptors the keeper is given
// (0 to 3), so putting those in place with dup2 never overwrites another end.
Result<std::array<UniqueFd, 2>> lift(const int (&fds)[2], const char* what) {
  std::array<UniqueFd, 2> ends = {UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (auto& end : ends) {
    if (end.get() > keeper::kControlFd) continue;
    int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, keeper::kControlFd + 1);
    if (moved < 0) return make_error(describe_errno(what, errno));
    end.reset(moved);
  }
  return ends;
}

Result<std::array<UniqueFd, 2>> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return make_error(describe_errno("cannot create a pipe", errno));
  return lift(fds, "cannot create a pipe");
}

// [0] stays here, [1] becomes the keeper's control socket.
Result<std::array<UniqueFd, 2>> make_control_socket() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
    return make_error(describe_errno("cannot create a socket pair", errno));
  return lift(fds, "cannot create a socket pair");
}

// Between fork and exec only async-signal-safe calls are made.
[[noreturn]] void start_keeper(const char* keeper_path, char* const argv[], pid_t parent, int stdin_fd,
                               int stdout_fd, int stderr_fd, int control_fd) {
  restore_default_signals();
  int report_to = control_fd;
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGHUP) != 0) {
    error = errno;
  } else if (::getppid() != parent) {
    _exit(127);  // the parent died before the signal was armed
  } else if (::dup2(stdin_fd, STDIN_FILENO) < 0 || ::dup2(stdout_fd, STDOUT_FILENO) < 0 ||
             ::dup2(stderr_fd, STDERR_FILENO) < 0 || ::dup2(control_fd, keeper::kControlFd) < 0) {
    error = errno;
  } else {
    report_to = keeper::kControlFd;
    // Whatever this process holds without close-on-exec (the web engine's
    // descriptors, for one) stays out of the child; close_range, or /proc.
    ::closefrom(keeper::kControlFd + 1);
    ::execve(keeper_path, argv, environ);
    error = errno;
  }
  keeper::Record record{keeper::Report::KeeperNotStarted, error};
  (void)!::write(report_to, &record, sizeof record);
  _exit(127);
}

CommandEvent termination_of(int status) {
  if (WIFEXITED(status)) return event::Terminated{WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return event::Terminated{std::nullopt, WTERMSIG(status)};
  return event::Terminated{std::nullopt, std::nullopt};
}

void reap(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The keeper's next record: its size when whole, 0 at the end, -1 on failure.
ssize_t receive(int control, keeper::Record& record) {
  ssize_t got;
  do {
    got = ::recv(control, &record, sizeof record, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Takes the keeper's report of the program's end and hands it on once both
// readers have finished, so it is the last event. Then waits for the keeper,
// which stays while anything the program left behind runs.
void follow_keeper(const std::shared_ptr<ProcessState>& process, std::latch& readers_done,
                   Sender<CommandEvent> events) {
  std::optional<CommandEvent> last;
  keeper::Record record{};
  while (!last) {
    ssize_t got = receive(process->control.get(), record);
    if (got == sizeof record && record.kind == keeper::Report::ProgramEnded)
      last.emplace(termination_of(record.value));
    else if (got < 0)
      last.emplace(event::Error{describe_errno("waiting for the child process failed", errno)});
    else if (got == 0)
      last.emplace(event::Error{"waiting for the child process failed: its process keeper ended first"});
  }
  readers_done.wait();
  {
    // The channel closes with this send: nothing the program left behind holds it open.
    Sender<CommandEvent> sender = std::move(events);
    sender.send(std::move(*last));
  }

  while (receive(process->control.get(), record) > 0) {
  }
  std::lock_guard lock(process->mutex);
  reap(process->keeper);
  process->ended = true;
}

Result<Spawned> spawn_here(const Command& command) {
  auto keeper_path = program_beside_executable(keeper::kProgramName);
  if (!keeper_path) return keeper_path.take_error();
  auto in = make_pipe();
  if (!in) return in.take_error();
  auto out = make_pipe();
  if (!out) return out.take_error();
  auto err = make_pipe();
  if (!err) return err.take_error();
  auto control = make_control_socket();
  if (!control) return control.take_error();
  UniqueFd& plugin_end = (*control)[0];

  std::string program = command.program.string();
  std::string keeper = keeper_path->string();
  char* argv[] = {keeper.data(), program.data(), nullptr};
  pid_t parent = ::getpid();

  pid_t keeper_pid = ::fork();
  if (keeper_pid < 0) return make_error(describe_errno("cannot start \"" + program + "\"", errno));
  if (keeper_pid == 0)
    start_keeper(keeper.c_str(), argv, parent, (*in)[0].get(), (*out)[1].get(), (*err)[1].get(),
                 (*control)[1].get());

  (*in)[0].reset();
  (*out)[1].reset();
  (*err)[1].reset();
  (*control)[1].reset();

  keeper::Record started{};
  ssize_t got = receive(plugin_end.get(), started);
  if (got != sizeof started || started.kind != keeper::Report::ProgramStarted) {
    ::shutdown(plugin_end.get(), SHUT_WR);
    reap(keeper_pid);
    if (got == sizeof started && started.kind == keeper::Report::KeeperNotStarted)
      return make_error(describe_errno("cannot start \"" + keeper + "\"", started.value));
    if (got == sizeof started && started.kind == keeper::Report::ProgramNotStarted)
      return make_error(describe_errno("cannot start \"" + program + "\"", started.value));
    return make_error("cannot start \"" + program + "\": its process keeper ended before starting it");
  }

  auto process = std::make_shared<ProcessState>(started.value, keeper_pid, std::move(plugin_end));
  auto channel = make_channel<CommandEvent>();
  Sender<CommandEvent>& sender = channel.first;
  auto readers_done = std::make_shared<std::latch>(2);
  auto start_reader = [&](UniqueFd& pipe, OutputStream stream) {
    std::thread([pipe = std::move(pipe), stream, sender, readers_done]() mutable {
      read_output(std::move(pipe), stream, std::move(sender));
      readers_done->count_down();
    }).detach();
  };
  try {
    start_reader((*out)[0], OutputStream::Stdout);
    start_reader((*err)[0], OutputStream::Stderr);
    std::thread([process, readers_done, sender = std::move(sender)]() mutable {
      follow_keeper(process, *readers_done, std::move(sender));
    }).detach();
  } catch (const std::system_error& e) {
    // Without its threads the child cannot be followed: end it. Dropping the
    // receiver first lets a started reader run to the end of its pipe.
    { auto dropped = std::move(channel.second); }
    ::shutdown(process->control.get(), SHUT_WR);
    reap(keeper_pid);
    return make_error(std::string("cannot start the threads that follow the child: ") + e.what());
  }
  return Spawned{std::move(channel.second), Child(process, std::move((*in)[1]))};
}

}  // namespace

Result<Spawned> spawn(const Command& command) {
  std::optional<Result<Spawned>> result;
  auto ran = run_on_spawner_thread([&] { result.emplace(spawn_here(command)); });
  if (!ran) return ran.take_error();
  return std::move(*result);
}

}  // namespace fw::shell
