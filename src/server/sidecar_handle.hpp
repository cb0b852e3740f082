// The application's managed state for the local API server: the child's
// handle, present from its spawn until the stop at exit.
#pragma once

#include <mutex>
#include <optional>

#include "plugins/shell/child.hpp"

namespace kova_lib::server {

struct SidecarHandle {
  SidecarHandle() = default;
  // Managed state is registered by value; a moved handle gets a mutex of its own.
  SidecarHandle(SidecarHandle&& other) noexcept : child(std::move(other.child)) {}
  SidecarHandle& operator=(SidecarHandle&&) = delete;

  std::mutex mutex;
  std::optional<fw::shell::Child> child;
};

}  // namespace kova_lib::server
