// The system's description of an errno value. Safe on any thread, unlike
// strerror, whose buffer a call on another thread may overwrite.
#pragma once

#include <cstring>
#include <string>

namespace fw {

inline std::string errno_text(int code) {
  char buffer[256];
  // The GNU form: it returns the text, which may or may not be in `buffer`.
  return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace fw
