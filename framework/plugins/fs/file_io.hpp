// Opening and writing files for the file plugin: a checked path is opened
// without following any symbolic link, so a link put in place after the check
// cannot redirect the write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "plugins/fs/file_options.hpp"

namespace fw::fs {

// How a path is opened without following any link. Automatic: the kernel's
// openat2, or where it is missing or refused (older kernels, some sandboxes)
// a walk from "/" one component at a time, each opened without following a
// link. FolderWalk: the walk alone, so tests can reach it on any kernel.
enum class LinkFreeOpen { Automatic, FolderWalk };

// Opens `resolved` (from check_path: canonical, no link in it) with `flags`.
// Refuses a symbolic link anywhere on the way and anything but a regular
// file. The error text names the path and the system's reason.
Result<UniqueFd> open_regular_file(const std::string& resolved, const OpenFlags& flags,
                                   LinkFreeOpen how = LinkFreeOpen::Automatic);

// Writes all of `data`; the error text names the path and the reason.
Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& shown_path);

}  // namespace fw::fs
