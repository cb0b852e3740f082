// Files the page opened with `open`, by resource id. The page cannot close
// them, so each page may hold only so many, and all of a page's files close
// when the page is gone (reloaded, navigated away, its window closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/result.hpp"
#include "plugins/fs/file_io.hpp"

namespace fw::fs {

// A small part of the usual limit of 1,024 descriptors per process.
inline constexpr std::size_t kMaxOpenFilesPerPage = 256;

struct OpenFile {
  UniqueFd fd;
  std::string path;  // as resolved, for error texts
};

class OpenFiles {
 public:
  OpenFiles() : state_(std::make_shared<State>()) {}

  // The refusal when `page` already holds the most it may, so a file is not
  // even opened (or created) for it.
  Result<void> room_for(const std::string& page) const;
  // The new resource id, or that refusal (the file is closed again).
  Result<std::uint32_t> add(const std::string& page, OpenFile file);
  // Nothing when `page` holds no open file with this id.
  std::shared_ptr<OpenFile> find(const std::string& page, std::uint64_t rid) const;
  // Closes every file `page` holds.
  void release(const std::string& page);

 private:
  struct Held {
    std::string page;
    std::shared_ptr<OpenFile> file;
  };
  struct State {
    Result<void> room_for(const std::string& page) const;
    mutable std::mutex mutex;
    std::map<std::uint32_t, Held> files;
    std::map<std::string, std::size_t, std::less<>> per_page;
    std::uint32_t next = 1;
  };
  std::shared_ptr<State> state_;  // shared, so the registry may copy the handle
};

}  // namespace fw::fs
