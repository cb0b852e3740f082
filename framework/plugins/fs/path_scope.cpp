/*
 * Builds the allow and deny pattern lists of a file command from its scope records and decides
 * whether a requested path may be opened. current_placeholders gives one or two expansions of
 * $HOME, and from_records parses every entry once per expansion. check_path normalizes the
 * request, resolves its existing part, tests deny entries before allow entries and granted paths,
 * and answers with the resolved path.
 */
#include "plugins/fs/path_scope.hpp"

#include <pwd.h>
#include <unistd.h>

#include "core/environment.hpp"
#include "core/path_resolution.hpp"

namespace fw::fs {
namespace {

void add_entries(const std::vector<Json>& entries, const std::vector<Placeholders>& placeholders,
                 std::vector<PathPattern>& out) {
  for (const Json& entry : entries) {
    const Json* text = &entry;
    if (entry.is_object()) {
      auto it = entry.find("path");
      if (it == entry.end()) continue;
      text = &*it;
    }
    if (!text->is_string()) continue;
    for (const Placeholders& p : placeholders)
      if (auto pattern = PathPattern::parse(text->get_ref<const std::string&>(), p)) out.push_back(std::move(*pattern));
  }
}

// A set, non-empty HOME wins. Otherwise the password database entry of the real user id is read
// with a 16384-byte buffer. When both fail the result is an empty string.
std::string home_folder() {
  if (auto home = environment_value("HOME"); home && !home->empty()) return *home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string refusal(std::string_view requested, std::string_view reason) {
  std::string out = "path not allowed: \"";
  out += requested;
  out += "\" (";
  out += reason;
  out += ")";
  return out;
}

}  // namespace

std::vector<Placeholders> current_placeholders() {
  std::vector<Placeholders> out;
  auto home = normalize_absolute_path(home_folder());
  // With no usable home folder there is still one empty set. A pattern naming $HOME then fails to
  // parse, and every other pattern parses once.
  if (!home) return {Placeholders{}};
  out.push_back(Placeholders{*home});
  // A home folder reached through a symbolic link also gets its resolved form. For example,
  // /home/u linking to /data/u gives two sets.
  if (auto real = resolve_existing_prefix(*home); real && *real != *home) out.push_back(Placeholders{*real});
  return out;
}

PathScope PathScope::from_records(const std::vector<const acl::ScopeRecord*>& records,
                                  const std::vector<Placeholders>& placeholders) {
  PathScope scope;
  for (const acl::ScopeRecord* record : records) {
    if (!record) continue;
    add_entries(record->allow, placeholders, scope.allow_);
    add_entries(record->deny, placeholders, scope.deny_);
  }
  return scope;
}

bool PathScope::allow_matches(std::string_view path) const {
  for (const auto& p : allow_)
    if (p.matches(path)) return true;
  return false;
}

bool PathScope::deny_matches(std::string_view path) const {
  for (const auto& p : deny_)
    if (p.matches(path)) return true;
  return false;
}

Result<std::string> check_path(std::string_view requested, const PathScope& scope,
                               const GrantedPaths* granted) {
  auto normal = normalize_absolute_path(requested);
  if (!normal) return make_error(refusal(requested, normal.error().message));
  auto resolved = resolve_existing_prefix(*normal);
  if (!resolved) return make_error(refusal(requested, resolved.error().message));
  // A denial holds for the path as sent and for the place it leads to.
  if (scope.deny_matches(*normal) || scope.deny_matches(*resolved))
    return make_error(refusal(requested, "a deny entry of the scope matches it"));
  // Only the resolved path can make the call succeed, and it is what the caller opens, so the file
  // opened is the one that was checked.
  if (scope.allow_matches(*resolved) || (granted && granted->covers(*resolved))) return std::move(*resolved);
  // The path as sent is allowed but the place it leads to is not, so the refusal names the link's
  // target.
  if (scope.allow_matches(*normal) || (granted && granted->covers(*normal)))
    return make_error(refusal(requested, "it leads through a symbolic link to " + *resolved +
                                             ", outside the allowed folders"));
  return make_error(refusal(requested, "it is outside the allowed folders"));
}

}  // namespace fw::fs
