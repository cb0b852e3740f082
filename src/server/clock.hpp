// Timestamps of the server log: whole milliseconds since 1970-01-01 UTC.
#pragma once

#include <cstdint>

namespace kova_lib::server {

// The system clock now; 0 when it is set before 1970.
std::uint64_t now_millis();

// A FILETIME (100-nanosecond intervals since 1601-01-01 UTC) in milliseconds
// since 1970-01-01 UTC; 0 for a time before 1970.
std::uint64_t filetime_to_unix_millis(std::uint64_t filetime);

}  // namespace kova_lib::server
