// Files the page opened with `open`, by resource id, until the run ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "plugins/fs/file_io.hpp"

namespace fw::fs {

struct OpenFile {
  UniqueFd fd;
  std::string path;  // as resolved, for error texts
};

class OpenFiles {
 public:
  OpenFiles() : state_(std::make_shared<State>()) {}

  std::uint32_t add(OpenFile file);
  // Nothing when no open file has this id.
  std::shared_ptr<OpenFile> find(std::uint64_t rid) const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<OpenFile>> files;
    std::uint32_t next = 1;
  };
  std::shared_ptr<State> state_;  // shared, so the registry may copy the handle
};

}  // namespace fw::fs
