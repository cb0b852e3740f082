// Access control for plugin and core commands: the resolved access list that
// the build makes from the application's capability, and the check that every
// "plugin:" call passes before any plugin code runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_describe.hpp"
#include "core/permission_catalogue.hpp"
#include "core/result.hpp"

namespace fw::acl {

enum class ExecutionContext { Local, Remote };

struct Grant {
  ExecutionContext context = ExecutionContext::Local;
  std::string remote_url_pattern;     // Remote only
  std::vector<std::string> windows;   // window-label patterns
  std::vector<std::string> webviews;  // webview-label patterns
  std::optional<std::uint64_t> scope_id;
  bool operator==(const Grant&) const = default;
};

struct ScopeRecord {
  std::vector<Json> allow;
  std::vector<Json> deny;
  bool operator==(const ScopeRecord&) const = default;
};

struct Resolved {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  std::map<std::uint64_t, ScopeRecord> scopes;
  std::map<std::string, ScopeRecord, std::less<>> global_scopes;
};

// Who sent a call: the window and web view labels. Calls come only from the
// application's own content (the command channel refuses every other page
// before a call is made), so only grants to local content can match; a grant
// to remote content stays in the list as the build resolved it and matches
// no call.
struct Caller {
  std::string_view window;
  std::string_view webview;
};

class Authority {
 public:
  Authority() = default;
  explicit Authority(Resolved resolved, PermissionCatalogue catalogue = {})
      : resolved_(std::move(resolved)), catalogue_(catalogue) {}

  // The grants that let `command` run for this caller; an error (the refusal
  // text) when none matches or a denial does.
  Result<std::vector<const Grant*>> check(std::string_view command, const Caller& caller) const;

  // The scope records the grants name, plus the plugin's global scope.
  std::vector<const ScopeRecord*> scopes_for(const std::vector<const Grant*>& grants,
                                             std::string_view plugin) const;

  const Resolved& resolved() const { return resolved_; }
  PermissionCatalogue catalogue() const { return catalogue_; }

 private:
  Resolved resolved_;
  PermissionCatalogue catalogue_;
};

// Window and webview label patterns: '*' matches any run of characters, '?'
// one character; everything else matches itself.
bool label_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace fw::acl
