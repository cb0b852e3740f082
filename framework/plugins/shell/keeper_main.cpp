// process-keeper PROGRAM: the shell plugin's keeper of one child program
// (keeper_protocol.hpp). It runs PROGRAM with no arguments, its own
// environment and folder, as the leader of a new process group. As a child
// subreaper it inherits every orphan below it, so even a daemon that forks
// twice into a new session stays its descendant. When the plugin asks for the
// end, or the plugin's process goes (the control socket closes, or the
// parent-death signal SIGHUP comes), it kills the group and then every process
// below it, and reports the program's own wait status.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "plugins/shell/clean_start.hpp"
#include "plugins/shell/keeper_protocol.hpp"

extern char** environ;

namespace {

using fw::shell::keeper::kControlFd;
using fw::shell::keeper::Record;
using fw::shell::keeper::Report;

void report(Report kind, int value) {
  Record record{kind, value};
  // Once the plugin's process is gone nobody reads this; that is no failure.
  (void)::send(kControlFd, &record, sizeof record, MSG_NOSIGNAL);
}

// The parent of process `pid` as /proc shows it, or -1.
pid_t parent_of(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[256];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return -1;
  // "pid (name) state ppid ...": the name (15 bytes at most) may hold blanks
  // and parentheses; no later field holds either.
  std::string_view stat(buffer, static_cast<std::size_t>(got));
  std::size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos || name_end + 4 >= stat.size()) return -1;
  std::string_view rest = stat.substr(name_end + 4);
  pid_t parent = -1;
  std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  return parent;
}

class Keeper {
 public:
  explicit Keeper(pid_t program) : program_(program) {}

  // Follows the tree until it has ended by itself or the end is asked for.
  void run(int signals) {
    for (;;) {
      if (program_reaped_ && !has_children()) return;  // everything ended by itself
      pollfd watched[2] = {{kControlFd, POLLIN, 0}, {signals, POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (watched[1].revents & POLLIN) {
        signalfd_siginfo info;
        if (::read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD) break;
        reap_ended();
      }
      if (watched[0].revents != 0) {
        char byte;
        ssize_t got = ::recv(kControlFd, &byte, sizeof byte, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
      }
    }
    end_tree();
  }

 private:
  void note_reaped(pid_t pid, int status) {
    if (pid != program_ || program_reaped_) return;
    program_reaped_ = true;
    report(Report::ProgramEnded, status);
  }

  void reap_ended() {
    int status;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) note_reaped(pid, status);
  }

  static bool has_children() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
  }

  // A child cannot be reaped by anyone else, so its id cannot go to another
  // process before this one has waited for it.
  static void kill_children() {
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
      std::string_view name = entry->d_name;
      pid_t pid = 0;
      auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
      if (error != std::errc() || end != name.data() + name.size()) continue;
      if (parent_of(pid) == self) ::kill(pid, SIGKILL);
    }
    ::closedir(proc);
  }

  // The group first, while the program's unreaped id still names it; then the
  // children, round after round: the children of a killed process come to
  // this one, until none is left.
  void end_tree() {
    if (!program_reaped_) ::kill(-program_, SIGKILL);
    for (;;) {
      kill_children();
      int status;
      pid_t pid = ::waitpid(-1, &status, 0);
      if (pid < 0) {
        if (errno == EINTR) continue;
        return;  // no child left: nothing of the tree runs
      }
      note_reaped(pid, status);
      reap_ended();
    }
  }

  const pid_t program_;
  bool program_reaped_ = false;
};

[[noreturn]] void start_program(const char* program, pid_t keeper, int exec_report) {
  ::setpgid(0, 0);
  fw::shell::restore_default_signals();
  int error = 0;
  // Should the keeper itself be killed, its program goes with it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    error = errno;
  } else if (::getppid() != keeper) {
    _exit(127);
  } else {
    char* argv[] = {const_cast<char*>(program), nullptr};
    ::execve(program, argv, environ);
    error = errno;
  }
  (void)!::write(exec_report, &error, sizeof error);
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || ::fcntl(kControlFd, F_SETFD, FD_CLOEXEC) != 0) return 64;
  const char* program = argv[1];

  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : {SIGCHLD, SIGHUP, SIGINT, SIGTERM}) sigaddset(&handled, signal);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  int signals = ::signalfd(-1, &handled, SFD_CLOEXEC);
  int exec_report[2];
  if (signals < 0 || ::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || ::pipe2(exec_report, O_CLOEXEC) != 0) {
    report(Report::ProgramNotStarted, errno);
    return 1;
  }

  const pid_t keeper = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    report(Report::ProgramNotStarted, errno);
    return 1;
  }
  if (pid == 0) start_program(program, keeper, exec_report[1]);
  ::close(exec_report[1]);
  ::setpgid(pid, pid);  // as the child does, so the group is there whichever runs first

  int error = 0;
  ssize_t got;
  do {
    got = ::read(exec_report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(exec_report[0]);
  if (got > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    report(Report::ProgramNotStarted, error);
    return 0;
  }

  // The program's pipes stay with the program and what it starts, so they
  // close when the last of those ends.
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (null < 0 || ::dup2(null, fd) < 0) ::close(fd);
  }
  if (null > STDERR_FILENO) ::close(null);

  report(Report::ProgramStarted, pid);
  Keeper(pid).run(signals);
  return 0;
}
