// What the shell plugin reports about a spawned child, in the order it happens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace fw::shell {

namespace event {
// One line of the child's standard output, its ending included.
struct Stdout {
  std::string bytes;
};
// One line of the child's standard error, its ending included.
struct Stderr {
  std::string bytes;
};
// A failed read of either pipe, or a failed wait for the child.
struct Error {
  std::string message;
};
// The child's end: an exit code, or the signal that ended it.
struct Terminated {
  std::optional<std::int32_t> code;
  std::optional<std::int32_t> signal;
};
}  // namespace event

using CommandEvent = std::variant<event::Stdout, event::Stderr, event::Error, event::Terminated>;

}  // namespace fw::shell
