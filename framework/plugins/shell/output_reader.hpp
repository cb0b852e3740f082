// Reads one output pipe of a child to its end and reports it in lines.
#pragma once

#include "plugins/shell/channel.hpp"
#include "plugins/shell/command_event.hpp"
#include "core/unique_fd.hpp"

namespace fw::shell {

enum class OutputStream { Stdout, Stderr };

// Runs on its own thread until the pipe ends or a read fails (then an error
// event is the last it sends). Once nobody receives, it goes on reading and
// drops what it reads, so the child never blocks on a full pipe.
void read_output(UniqueFd pipe, OutputStream stream, Sender<CommandEvent> events);

}  // namespace fw::shell
