#include "core/path_resolution.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/errno_text.hpp"

namespace fw {

Result<std::string> normalize_absolute_path(std::string_view path) {
  if (path.empty()) return make_error("the path is empty");
  if (path.find('\0') != std::string_view::npos) return make_error("the path holds a NUL byte");
  if (path.front() != '/') return make_error("the path is not absolute");
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    i = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") return make_error("the path has a \"..\" component");
    out += '/';
    out += part;
  }
  // GCC 12 inlines the assignment and then warns that libstdc++'s memcpy may
  // overlap itself (GCC bug 105329), which it cannot here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  if (out.empty()) out = "/";
#pragma GCC diagnostic pop
  return out;
}

Result<std::string> resolve_existing_prefix(const std::string& normalized) {
  // Walk down while the components exist (without following the last one, so
  // a dangling link counts as existing and must then resolve).
  std::size_t existing = 0;  // length of the existing prefix; 0 means "/"
  std::size_t pos = 0;
  while (pos < normalized.size()) {
    std::size_t next = normalized.find('/', pos + 1);
    if (next == std::string::npos) next = normalized.size();
    std::string prefix = normalized.substr(0, next);
    struct stat st;
    if (::lstat(prefix.c_str(), &st) != 0) break;
    existing = next;
    pos = next;
  }
  std::string head = existing == 0 ? std::string("/") : normalized.substr(0, existing);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(head.c_str(), nullptr), &std::free);
  if (!real) return make_error("cannot resolve " + head + ": " + errno_text(errno));
  std::string out = real.get();
  std::string_view rest = std::string_view(normalized).substr(existing);
  if (out == "/" && !rest.empty()) out.clear();
  out += rest;
  return out;
}

bool path_is_within(std::string_view path, std::string_view dir) {
  if (dir == "/") return !path.empty() && path.front() == '/';
  if (path.size() < dir.size() || path.substr(0, dir.size()) != dir) return false;
  return path.size() == dir.size() || path[dir.size()] == '/';
}

}  // namespace fw
