#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fw {

void fatal(std::string_view message, std::source_location where) {
  std::string line;
  line.reserve(message.size() + 128);
  line.append(message);
  line.append("\n  at ");
  line.append(where.file_name());
  line.push_back(':');
  line.append(std::to_string(where.line()));
  line.push_back('\n');
  // One unbuffered write so nothing of the text is lost to a stdio buffer.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fw
