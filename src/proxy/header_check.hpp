// Checks of the page's request headers before anything is sent.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kova_lib::proxy {

inline constexpr std::size_t kMaxHeaderNameLength = 65535;

// A non-empty token of at most 65,535 characters, returned in lower case.
// The error's message describes the fault.
fw::Result<std::string> normalize_header_name(std::string_view name);

// No control byte but the horizontal tab; every other byte, UTF-8 included, is allowed.
bool is_valid_header_value(std::string_view value);

}  // namespace kova_lib::proxy
