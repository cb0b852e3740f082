/*
 * Builds a Command whose program is the named file beside this executable, passing on the error of
 * that lookup.
 */
#include "plugins/shell/command.hpp"

#include "plugins/shell/program_path.hpp"

namespace fw::shell {

Result<Command> Command::sidecar(std::string_view name) {
  auto program = program_beside_executable(name);
  if (!program) return program.take_error();
  return Command{std::move(*program)};
}

}  // namespace fw::shell
