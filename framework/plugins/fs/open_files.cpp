/*
 * Keeps the files each page opened under 32-bit resource ids, in one map guarded by a mutex in the
 * shared State, with a count per page that caps each page at kMaxOpenFilesPerPage. add checks room
 * and assigns an id, find gives a file only to the page that holds it, and release drops a page's
 * files and its count together.
 */
#include "plugins/fs/open_files.hpp"

#include <vector>

namespace fw::fs {

Result<void> OpenFiles::State::room_for(const std::string& page) const {
  auto it = per_page.find(page);
  if (it != per_page.end() && it->second >= kMaxOpenFilesPerPage)
    return make_error("the page already holds " + std::to_string(kMaxOpenFilesPerPage) +
                      " open files, the most it may; they are closed when the page reloads");
  return {};
}

Result<void> OpenFiles::room_for(const std::string& page) const {
  std::lock_guard lock(state_->mutex);
  return state_->room_for(page);
}

Result<std::uint32_t> OpenFiles::add(const std::string& page, OpenFile file) {
  std::lock_guard lock(state_->mutex);
  // The room is checked again under the same lock as the insert, so two concurrent adds cannot
  // both take the last slot.
  if (auto room = state_->room_for(page); !room) return room.take_error();
  // Ids are not reused while their file is open, not even after the counter wraps.
  std::uint32_t rid;
  do {
    rid = state_->next++;
    // After wrapping, next skips 0, so 0 is never an id.
    if (state_->next == 0) state_->next = 1;
  } while (state_->files.count(rid));
  state_->files.emplace(rid, Held{page, std::make_shared<OpenFile>(std::move(file))});
  ++state_->per_page[page];
  return rid;
}

std::shared_ptr<OpenFile> OpenFiles::find(const std::string& page, std::uint64_t rid) const {
  std::lock_guard lock(state_->mutex);
  // Ids come from the page as 64-bit numbers; one above 32 bits cannot name a held file.
  if (rid > UINT32_MAX) return nullptr;
  auto it = state_->files.find(static_cast<std::uint32_t>(rid));
  // Another page's id is answered as if it did not exist.
  return it == state_->files.end() || it->second.page != page ? nullptr : it->second.file;
}

void OpenFiles::release(const std::string& page) {
  // The files are closed when this vector is destroyed after the lock is released, unless a caller
  // of find still holds one.
  std::vector<std::shared_ptr<OpenFile>> closing;  // closed outside the lock
  {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->files.begin(); it != state_->files.end();) {
      if (it->second.page == page) {
        closing.push_back(std::move(it->second.file));
        it = state_->files.erase(it);
      } else {
        ++it;
      }
    }
    state_->per_page.erase(page);
  }
}

}  // namespace fw::fs
