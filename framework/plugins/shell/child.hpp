// The handle of a spawned child: it can kill the child and owns the write end
// of the child's standard input. Dropping it closes standard input and leaves
// the process running.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace fw::shell {

// Shared by the handle and the thread that follows the child. The child runs
// under a keeper process (keeper_protocol.hpp); `control` is this side of the
// socket to it.
struct ProcessState {
  ProcessState(pid_t program, pid_t keeper_id, UniqueFd control_socket)
      : pid(program), keeper(keeper_id), control(std::move(control_socket)) {}
  const pid_t pid;     // the program
  const pid_t keeper;  // its keeper, this process's own child
  const UniqueFd control;
  std::mutex mutex;
  bool ended = false;  // the keeper has ended and was reaped
};

class Child {
 public:
  Child(std::shared_ptr<ProcessState> process, UniqueFd stdin_pipe)
      : process_(std::move(process)), stdin_(std::move(stdin_pipe)) {}
  Child(Child&&) noexcept = default;
  Child& operator=(Child&&) noexcept = default;

  pid_t pid() const { return process_->pid; }

  // Ends the process at once (SIGKILL), with its process group and every
  // process that descends from it. A child whose tree has ended counts as
  // killed.
  Result<void> kill();

 private:
  std::shared_ptr<ProcessState> process_;
  UniqueFd stdin_;
};

}  // namespace fw::shell
