#include "plugins/shell/child.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/errno_text.hpp"

namespace fw::shell {

// The keeper does the killing: it alone can wait for the processes, so it
// alone can signal them without reaching a process that took a freed id.
Result<void> Child::kill() {
  std::lock_guard lock(process_->mutex);
  if (process_->ended) return {};
  if (::shutdown(process_->control.get(), SHUT_WR) != 0 && errno != ENOTCONN)
    return make_error(std::string("cannot kill the child process: ") + errno_text(errno));
  return {};
}

}  // namespace fw::shell
