// Which paths a granted file command may touch: the allow and deny entries of
// its scope records, and the paths the user handed over during the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/acl.hpp"
#include "core/granted_paths.hpp"
#include "core/result.hpp"
#include "plugins/fs/path_pattern.hpp"

namespace fw::fs {

// The placeholders for this user: $HOME from the environment, else the
// password database. Each alternative is a separate expansion (the home
// folder as named and, when it differs, its canonical form). It reads the
// environment, so it runs on the main thread: the plugin reads it once, while
// the application is built.
std::vector<Placeholders> current_placeholders();

class PathScope {
 public:
  // Entries are {"path": pattern} objects or plain pattern strings; anything
  // else (and a pattern that does not parse) allows nothing.
  static PathScope from_records(const std::vector<const acl::ScopeRecord*>& records,
                                const std::vector<Placeholders>& placeholders);

  bool allow_matches(std::string_view path) const;
  bool deny_matches(std::string_view path) const;

 private:
  std::vector<PathPattern> allow_, deny_;
};

// The place to open for `requested`, or the refusal text. Refused: a relative
// path, a ".." component, an existing part that does not resolve, a path a
// deny entry matches (as sent or resolved), and a resolved path that neither
// an allow entry nor a granted path covers.
Result<std::string> check_path(std::string_view requested, const PathScope& scope,
                               const GrantedPaths* granted);

}  // namespace fw::fs
