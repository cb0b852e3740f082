#include "plugins/fs/open_files.hpp"

namespace fw::fs {

std::uint32_t OpenFiles::add(OpenFile file) {
  std::lock_guard lock(state_->mutex);
  std::uint32_t rid = state_->next++;
  state_->files.emplace(rid, std::make_shared<OpenFile>(std::move(file)));
  return rid;
}

std::shared_ptr<OpenFile> OpenFiles::find(std::uint64_t rid) const {
  std::lock_guard lock(state_->mutex);
  if (rid > UINT32_MAX) return nullptr;
  auto it = state_->files.find(static_cast<std::uint32_t>(rid));
  return it == state_->files.end() ? nullptr : it->second;
}

}  // namespace fw::fs
