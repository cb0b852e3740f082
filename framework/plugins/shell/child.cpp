#include "plugins/shell/child.hpp"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fw::shell {

Result<void> Child::kill() {
  std::lock_guard lock(process_->mutex);
  if (process_->ended) return {};
  if (::kill(process_->pid, SIGKILL) != 0 && errno != ESRCH)
    return make_error(std::string("cannot kill the child process: ") + std::strerror(errno));
  return {};
}

}  // namespace fw::shell
