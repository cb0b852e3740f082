// Starting a child process and following it.
#pragma once

#include "core/result.hpp"
#include "plugins/shell/channel.hpp"
#include "plugins/shell/child.hpp"
#include "plugins/shell/command.hpp"
#include "plugins/shell/command_event.hpp"

namespace fw::shell {

using EventReceiver = Receiver<CommandEvent>;

struct Spawned {
  EventReceiver events;
  Child child;
};

// Starts `command`. Two threads read its standard output and standard error
// and a third waits for its end; they hand lines, errors and finally the
// termination through `events`, which holds one event at a time. The
// termination comes after both output streams have ended. When `events` is
// dropped, the output is still read (and discarded) so the child never blocks
// on a full pipe.
//
// On Linux the child leads a process group of its own under a keeper process
// (keeper_protocol.hpp) that lies beside the executable. Its kill, or the end
// of this process however it comes, ends the child and every process that
// descends from it. The child starts with every signal at its default, none
// blocked, and no descriptor above its three standard streams.
Result<Spawned> spawn(const Command& command);

}  // namespace fw::shell
