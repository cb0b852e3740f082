// The open options of the file plugin's commands, read from the page's JSON
// and turned into open(2) flags.
#pragma once

#include <optional>

#include "core/json_describe.hpp"
#include "core/result.hpp"

namespace fw::fs {

struct OpenFlags {
  int flags = 0;
  unsigned mode = 0666;  // for a file that is created, at most 0777; the umask still applies
};

// `open`: {read, write, append, truncate, create, createNew, mode}. With none
// of the access options set the file is opened for reading.
Result<OpenFlags> open_flags(const Json& options);

// `write_file` and `write_text_file`: {append, create (default true),
// createNew, mode}. The file is truncated unless appended to.
Result<OpenFlags> write_file_flags(const Json& options);

}  // namespace fw::fs
