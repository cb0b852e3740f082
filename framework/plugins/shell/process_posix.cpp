// Starting a child on Linux: fork and exec on the spawning thread, with the
// parent-death signal set in the child so it never outlives this process.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <latch>
#include <thread>
#include <utility>

#include "plugins/shell/output_reader.hpp"
#include "plugins/shell/spawn.hpp"
#include "plugins/shell/spawner_thread.hpp"

extern char** environ;

namespace fw::shell {
namespace {

std::string describe_errno(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends close on exec and sit above the standard streams, so putting the
// child's ends in place with dup2 never overwrites another end.
Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return make_error(describe_errno("cannot create a pipe", errno));
  UniqueFd ends[2] = {UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (auto& end : ends) {
    if (end.get() > STDERR_FILENO) continue;
    int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return make_error(describe_errno("cannot create a pipe", errno));
    end.reset(moved);
  }
  return Pipe{std::move(ends[0]), std::move(ends[1])};
}

// Between fork and exec only async-signal-safe calls are made.
[[noreturn]] void run_child(const char* program, char* const argv[], pid_t parent, int stdin_fd,
                            int stdout_fd, int stderr_fd, int report_fd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    error = errno;
  } else if (::getppid() != parent) {
    _exit(127);  // the parent died before the signal was armed
  } else if (::dup2(stdin_fd, STDIN_FILENO) < 0 || ::dup2(stdout_fd, STDOUT_FILENO) < 0 ||
             ::dup2(stderr_fd, STDERR_FILENO) < 0) {
    error = errno;
  } else {
    ::execve(program, argv, environ);
    error = errno;
  }
  ssize_t ignored = ::write(report_fd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

CommandEvent termination_of(int status) {
  if (WIFEXITED(status)) return event::Terminated{WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) return event::Terminated{std::nullopt, WTERMSIG(status)};
  return event::Terminated{std::nullopt, std::nullopt};
}

// Waits for the child's end without reaping it, then reaps it under the
// process lock, then waits for both readers so the termination is the last event.
void wait_for_child(const std::shared_ptr<ProcessState>& process, std::latch& readers_done,
                    Sender<CommandEvent> events) {
  siginfo_t info{};
  int waited;
  do {
    waited = ::waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT);
  } while (waited != 0 && errno == EINTR);

  std::optional<CommandEvent> last;
  if (waited != 0) {
    int error = errno;
    std::lock_guard lock(process->mutex);
    process->ended = true;  // no longer ours to signal
    last.emplace(event::Error{describe_errno("waiting for the child process failed", error)});
  } else {
    int status = 0;
    std::lock_guard lock(process->mutex);
    pid_t reaped;
    do {
      reaped = ::waitpid(process->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    process->ended = true;
    if (reaped < 0)
      last.emplace(event::Error{describe_errno("waiting for the child process failed", errno)});
    else
      last.emplace(termination_of(status));
  }
  readers_done.wait();
  events.send(std::move(*last));
}

void reap(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

Result<Spawned> spawn_here(const Command& command) {
  auto in = make_pipe();
  if (!in) return in.take_error();
  auto out = make_pipe();
  if (!out) return out.take_error();
  auto err = make_pipe();
  if (!err) return err.take_error();
  auto report = make_pipe();
  if (!report) return report.take_error();

  std::string program = command.program.string();
  char* argv[] = {program.data(), nullptr};
  pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) return make_error(describe_errno("cannot start \"" + program + "\"", errno));
  if (pid == 0)
    run_child(program.c_str(), argv, parent, in->read_end.get(), out->write_end.get(),
              err->write_end.get(), report->write_end.get());

  in->read_end.reset();
  out->write_end.reset();
  err->write_end.reset();
  report->write_end.reset();

  int child_error = 0;
  ssize_t got;
  do {
    got = ::read(report->read_end.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {  // exec did not happen; the child has exited
    reap(pid);
    return make_error(describe_errno("cannot start \"" + program + "\"", child_error));
  }

  auto process = std::make_shared<ProcessState>(pid);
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
    start_reader(out->read_end, OutputStream::Stdout);
    start_reader(err->read_end, OutputStream::Stderr);
    std::thread([process, readers_done, sender = std::move(sender)]() mutable {
      wait_for_child(process, *readers_done, std::move(sender));
    }).detach();
  } catch (const std::system_error& e) {
    // Without its threads the child cannot be followed: end it. Dropping the
    // receiver first lets a started reader run to the end of its pipe.
    { auto dropped = std::move(channel.second); }
    ::kill(pid, SIGKILL);
    reap(pid);
    return make_error(std::string("cannot start the threads that follow the child: ") + e.what());
  }
  return Spawned{std::move(channel.second), Child(process, std::move(in->write_end))};
}

}  // namespace

Result<Spawned> spawn(const Command& command) {
  std::optional<Result<Spawned>> result;
  auto ran = run_on_spawner_thread([&] { result.emplace(spawn_here(command)); });
  if (!ran) return ran.take_error();
  return std::move(*result);
}

}  // namespace fw::shell
