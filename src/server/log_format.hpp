// The records of sidecar.log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plugins/shell/command_event.hpp"

namespace kova_lib::server {

// "\n[{millis}] --- sidecar starting ---\n": an empty line stands before each run.
std::string start_banner(std::uint64_t millis);

// "[{millis}] {text}\n"
std::string event_line(std::uint64_t millis, std::string_view text);

// The event's text: its label, then the line (decoded as UTF-8), the error's
// description or the exit code and signal; trailing white space removed.
std::string event_text(const fw::shell::CommandEvent& event);

// "Some(n)" or "None".
std::string optional_number(std::optional<std::int32_t> value);

// Removes trailing characters of the Unicode White_Space set from valid UTF-8.
void trim_trailing_white_space(std::string& text);

}  // namespace kova_lib::server
