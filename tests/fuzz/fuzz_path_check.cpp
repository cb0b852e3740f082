// The file plugin's path check: for any path text, an allowed path must be
// normalized, lie where the scope or a granted path allows, and opening it
// must reach that very place (no link on the way).
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdint>
#include <string>

#include "core/granted_paths.hpp"
#include "core/path_resolution.hpp"
#include "plugins/fs/file_io.hpp"
#include "plugins/fs/path_scope.hpp"
#include "scratch_tree.hpp"

namespace {

using fuzz::finding;
using fuzz::ScratchTree;

bool in_allowed_place(const ScratchTree& t, const std::string& p) {
  return (fw::path_is_within(p, t.home) && !fw::path_is_within(p, t.priv)) || p == t.picked ||
         fw::path_is_within(p, t.granted_dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const ScratchTree& t = ScratchTree::get();
  static const fw::acl::ScopeRecord record{{fw::Json{{"path", "$HOME/**"}}}, {fw::Json{{"path", "$HOME/private/**"}}}};
  static const fw::fs::PathScope scope = fw::fs::PathScope::from_records({&record}, fw::fs::current_placeholders());
  static const fw::GrantedPaths granted = [&] {
    fw::GrantedPaths g;
    g.allow(t.picked, fw::GrantedPaths::Reach::Exact);
    g.allow(t.granted_dir, fw::GrantedPaths::Reach::Recursive);
    return g;
  }();
  static const auto outside_before = fuzz::snapshot(t.outside);
  static const auto home_before = fuzz::snapshot(t.home);

  std::string requested = t.expand(std::string(reinterpret_cast<const char*>(data), size));
  auto checked = fw::fs::check_path(requested, scope, &granted);
  if (!checked) return 0;
  const std::string& resolved = *checked;
  auto normal = fw::normalize_absolute_path(resolved);
  if (!normal || *normal != resolved) finding("allowed path is not normalized: " + resolved);
  if (!in_allowed_place(t, resolved)) finding("allowed outside the scope: " + requested + " -> " + resolved);
  // The same place by another road: the standard library's resolution.
  std::error_code ec;
  std::string independent = std::filesystem::weakly_canonical(requested, ec).string();
  if (!ec && independent.size() > 1 && independent.back() == '/') independent.pop_back();
  // A name too long for the file system cannot be resolved by the library
  // either; opening it fails below, which is no finding.
  if (ec == std::errc::filename_too_long) return 0;
  if (ec || independent != resolved)
    finding("allowed path resolves elsewhere: " + requested + " -> " + resolved + " but the library says " + independent);

  fw::fs::OpenFlags flags{O_WRONLY | O_CREAT, 0600};
  bool existed = ::access(resolved.c_str(), F_OK) == 0;
  auto file = fw::fs::open_regular_file(resolved, flags);
  if (file) {
    char real[PATH_MAX];
    std::string fd_link = "/proc/self/fd/" + std::to_string(file->get());
    ssize_t n = ::readlink(fd_link.c_str(), real, sizeof real - 1);
    if (n < 0) finding("cannot read " + fd_link);
    real[n] = '\0';
    if (real != resolved || !in_allowed_place(t, real))
      finding("opened another place: " + requested + " -> " + resolved + " opened " + real);
    if (!existed) ::unlink(resolved.c_str());
  }
  if (fuzz::snapshot(t.outside) != outside_before) {
    fuzz::restore(t.outside, outside_before);
    if (!fw::path_is_within(resolved, t.outside)) finding("the folder outside home changed for " + requested);
  }
  fuzz::restore(t.home, home_before);
  return 0;
}
