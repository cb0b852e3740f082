/*
 * Decides whether a caller, identified by its window and webview labels, may run a command under
 * the resolved access list, and which scopes apply. check looks at denials first, then collects
 * the allowed grants that match the caller. scopes_for takes those grants and adds the plugin's
 * global scope. Labels are matched with '?' and '*' globs.
 */
#include "core/acl.hpp"

namespace fw::acl {
namespace {

bool grant_matches(const Grant& grant, const Caller& caller) {
  // Only grants for the Local context can match here; any other context never matches.
  if (grant.context != ExecutionContext::Local) return false;
  for (const auto& p : grant.windows)
    if (label_pattern_matches(p, caller.window)) return true;
  for (const auto& p : grant.webviews)
    if (label_pattern_matches(p, caller.webview)) return true;
  return false;
}

}  // namespace

bool label_pattern_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with single-star backtracking.
  std::size_t p = 0, l = 0, star = std::string_view::npos, mark = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = l;
    } else if (star != std::string_view::npos) {
      // After a mismatch, the last star takes one more label character and matching resumes just
      // past it. For example, "a*c" against "abbc" retries at 'c' with l at 2, then 3.
      p = star + 1;
      l = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<std::vector<const Grant*>> Authority::check(std::string_view command,
                                                   const Caller& caller) const {
  std::string refusal = std::string(command) + " not allowed";
  // A denial beats any grant, so it is looked at first.
  if (auto d = resolved_.denied.find(command); d != resolved_.denied.end()) {
    for (const auto& g : d->second)
      if (grant_matches(g, caller)) return make_error(refusal + " (explicitly denied)");
  }
  auto a = resolved_.allowed.find(command);
  if (a == resolved_.allowed.end()) return make_error(refusal + ": no permission grants it");
  std::vector<const Grant*> out;
  for (const auto& g : a->second)
    if (grant_matches(g, caller)) out.push_back(&g);
  if (out.empty()) return make_error(refusal + " for this window or content");
  return out;
}

std::vector<const ScopeRecord*> Authority::scopes_for(const std::vector<const Grant*>& grants,
                                                      std::string_view plugin) const {
  std::vector<const ScopeRecord*> out;
  for (const Grant* g : grants) {
    // Grants without a scope id add nothing, and ids missing from scopes are skipped.
    if (!g->scope_id) continue;
    if (auto it = resolved_.scopes.find(*g->scope_id); it != resolved_.scopes.end())
      out.push_back(&it->second);
  }
  // The plugin's global scope always comes last, after the per-grant scopes.
  if (auto it = resolved_.global_scopes.find(plugin); it != resolved_.global_scopes.end())
    out.push_back(&it->second);
  return out;
}

}  // namespace fw::acl
