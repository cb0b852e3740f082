// What to spawn: a program run with no arguments, the inherited environment
// and working folder, and a new pipe for each of its standard streams; its
// output is reported in lines.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace fw::shell {

struct Command {
  std::filesystem::path program;

  // The external program `name` installed beside this executable.
  static Result<Command> sidecar(std::string_view name);
};

}  // namespace fw::shell
