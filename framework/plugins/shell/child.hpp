// The handle of a spawned child: it can kill the child and owns the write end
// of the child's standard input. Dropping it closes standard input and leaves
// the process running.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "plugins/shell/unique_fd.hpp"

namespace fw::shell {

// Shared by the handle and the waiter. The waiter reaps the process only while
// holding the mutex, so a kill under the same mutex never reaches another
// process that was given the same id later.
struct ProcessState {
  explicit ProcessState(pid_t id) : pid(id) {}
  const pid_t pid;
  std::mutex mutex;
  bool ended = false;
};

class Child {
 public:
  Child(std::shared_ptr<ProcessState> process, UniqueFd stdin_pipe)
      : process_(std::move(process)), stdin_(std::move(stdin_pipe)) {}
  Child(Child&&) noexcept = default;
  Child& operator=(Child&&) noexcept = default;

  pid_t pid() const { return process_->pid; }

  // Ends the process at once (SIGKILL). A child that has already ended counts
  // as killed.
  Result<void> kill();

 private:
  std::shared_ptr<ProcessState> process_;
  UniqueFd stdin_;
};

}  // namespace fw::shell
