#include "plugins/shell/command.hpp"

#include "plugins/shell/program_path.hpp"

namespace fw::shell {

Result<Command> Command::sidecar(std::string_view name) {
  auto executable = current_executable();
  if (!executable) return executable.take_error();
  auto program = program_beside(*executable, name, kExecutableExtension);
  if (!program) return program.take_error();
  return Command{std::move(*program)};
}

}  // namespace fw::shell
