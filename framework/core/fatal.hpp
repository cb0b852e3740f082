// The one place where the process ends on a failure with no fallback: the text
// and its source location go to standard error, then the process aborts at once.
// No run event, exit handler or clean-up runs.
#pragma once

#include <source_location>
#include <string_view>

namespace fw {

[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace fw
