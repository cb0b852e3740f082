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
// On Linux the child is killed when this process dies, however it dies.
Result<Spawned> spawn(const Command& command);

}  // namespace fw::shell
