/*
 * Keeps a mutex-guarded list of resolved paths with their reach; allow appends to it and covers
 * scans the whole list.
 */
#include "core/granted_paths.hpp"

#include <mutex>
#include <vector>

#include "core/path_resolution.hpp"

namespace fw {

struct GrantedPaths::State {
  mutable std::mutex mutex;
  std::vector<std::pair<std::string, Reach>> entries;
};

GrantedPaths::GrantedPaths() : state_(std::make_shared<State>()) {}

void GrantedPaths::allow(std::string_view path, Reach reach) {
  auto normal = normalize_absolute_path(path);
  // A path that normalize_absolute_path or resolve_existing_prefix rejects is dropped silently; a
  // repeated path is simply appended again.
  if (!normal) return;
  auto resolved = resolve_existing_prefix(*normal);
  if (!resolved) return;
  std::lock_guard lock(state_->mutex);
  state_->entries.emplace_back(std::move(*resolved), reach);
}

bool GrantedPaths::covers(std::string_view resolved) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& [path, reach] : state_->entries) {
    // Exact needs plain string equality.
    if (reach == Reach::Exact ? resolved == path : path_is_within(resolved, path)) return true;
  }
  return false;
}

}  // namespace fw
