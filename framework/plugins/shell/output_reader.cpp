/*
 * Reads one child output pipe until end of file, passing each read through a LineCutter and
 * sending every finished line as a Stdout or Stderr event. A false send result clears listened_to;
 * after that, reads go on but their bytes are dropped. The last line without an ending is
 * delivered when the pipe ends. A read error other than EINTR ends the loop with one Error event.
 */
#include "plugins/shell/output_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/errno_text.hpp"
#include "plugins/shell/line_cutter.hpp"

namespace fw::shell {

void read_output(UniqueFd pipe, OutputStream stream, Sender<CommandEvent> events) {
  bool listened_to = true;
  auto deliver = [&](std::string line) {
    if (!listened_to) return;
    listened_to = stream == OutputStream::Stdout ? events.send(event::Stdout{std::move(line)})
                                                 : events.send(event::Stderr{std::move(line)});
  };

  LineCutter cutter;
  char buffer[LineCutter::kReadSize];
  for (;;) {
    ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
    if (n < 0) {
      int error = errno;
      if (error == EINTR) continue;
      std::string which = stream == OutputStream::Stdout ? "standard output" : "standard error";
      events.send(event::Error{"reading the child's " + which + " failed: " + errno_text(error)});
      return;
    }
    // A zero-byte read is end of file: every writing end of the pipe has closed.
    if (n == 0) break;
    // Nobody receives any more: keep the pipe drained without gathering lines.
    if (listened_to) cutter.push(std::string_view(buffer, static_cast<std::size_t>(n)), deliver);
  }
  if (listened_to)
    if (auto last = cutter.finish()) deliver(std::move(*last));
}

}  // namespace fw::shell
