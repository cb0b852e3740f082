// The desktop's default-handler mechanism for addresses.
#pragma once

#include <string>

#include "core/result.hpp"

namespace kova_lib {

// Hands `url` unchanged, as one argument, to the program the desktop has
// registered for its scheme, and waits until that program has been started or
// refused; never for the program itself. No shell and no command line built
// from the text. An address that holds a NUL is refused, never cut.
fw::Result<void> open_with_default_handler(const std::string& url);

}  // namespace kova_lib
