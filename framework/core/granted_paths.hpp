// Files and folders the user handed to the program during this run (picked
// in a dialog or dropped on a window). The file plugin allows them wherever
// they lie; nothing keeps them beyond the run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fw {

class GrantedPaths {
 public:
  enum class Reach {
    Exact,      // the path itself
    Recursive,  // the path and everything below it
  };

  GrantedPaths();

  // Any thread. The path is resolved (symbolic links followed) when added;
  // a path that cannot be resolved is not added.
  void allow(std::string_view path, Reach reach);

  // Any thread. `resolved` comes from resolve_existing_prefix.
  bool covers(std::string_view resolved) const;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared, so the registry may copy the handle
};

}  // namespace fw
