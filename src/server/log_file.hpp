// sidecar.log opened for appending. Each record goes to the file in one write,
// with no buffer of ours, so what was written is there even if the process
// is ended at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "core/unique_fd.hpp"

namespace kova_lib::server {

class LogFile {
 public:
  // Opens `path` for appending, creating it when missing. Nothing when it
  // cannot be opened or is not a regular file (a FIFO, a device, a folder).
  static std::optional<LogFile> open_for_append(const std::filesystem::path& path);

  // A failed or short write is not repeated: the next record follows whatever arrived.
  void write(std::string_view record);

 private:
  explicit LogFile(fw::UniqueFd fd) : fd_(std::move(fd)) {}
  fw::UniqueFd fd_;
};

}  // namespace kova_lib::server
