/*
 * Tests the access authority: whole-label pattern matching, checks of a command against a caller's
 * window and webview labels, denials taking precedence, remote grants kept apart from the
 * application's own content, and the scopes gathered for the grants a check returns. sample builds
 * the table most tests share, with grants chosen to hit each of those rules.
 */
#include "core/acl.hpp"

#include <gtest/gtest.h>

namespace {

using fw::acl::Authority;
using fw::acl::Caller;
using fw::acl::ExecutionContext;
using fw::acl::Grant;
using fw::acl::Resolved;

// Matching is case-sensitive and covers the whole label: "*" matches any run including none, "?"
// exactly one character, and an empty pattern only an empty label.
TEST(LabelPattern, MatchesWholeLabelsWithStarAndQuestionMark) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  } cases[] = {
      {"main", "main", true},     {"main", "Main", false},   {"main", "main2", false},
      {"main", "mai", false},     {"main", "", false},       {"*", "", true},
      {"*", "anything", true},    {"win-*", "win-1", true},  {"win-*", "win", false},
      {"*-x-*", "a-x-b-x-c", true}, {"a*b*c", "abbbc", true}, {"a*b*c", "acb", false},
      {"?ain", "main", true},     {"?ain", "ain", false},    {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fw::acl::label_pattern_matches(c.pattern, c.label), c.match) << c.pattern << " vs " << c.label;
}

// Only windows and scope are set; the calls in these tests come from the application's own
// content, and such calls match a grant made this way.
Grant local_grant(std::vector<std::string> windows, std::optional<std::uint64_t> scope = std::nullopt) {
  Grant g;
  g.windows = std::move(windows);
  g.scope_id = scope;
  return g;
}

// write_file has two grants for different window patterns and scopes, remove is granted to every
// window but denied for main, save is granted to remote content only, exists to the webview
// "panel" with no window, and the fs plugin has a global scope that denies $HOME/.ssh.
Resolved sample() {
  Resolved r;
  r.allowed["plugin:fs|write_file"] = {local_grant({"main"}, 1), local_grant({"tool-*"}, 2)};
  r.allowed["plugin:dialog|open"] = {local_grant({"main"})};
  Grant remote;
  remote.context = ExecutionContext::Remote;
  remote.remote_url_pattern = "https://docs.example/*";
  remote.windows = {"main"};
  r.allowed["plugin:dialog|save"] = {remote};
  r.allowed["plugin:fs|remove"] = {local_grant({"*"})};
  r.denied["plugin:fs|remove"] = {local_grant({"main"})};
  Grant webview;
  webview.webviews = {"panel"};
  r.allowed["plugin:fs|exists"] = {webview};
  r.scopes[1] = {{fw::Json{{"path", "$HOME/**"}}}, {}};
  r.scopes[2] = {{fw::Json{{"path", "/srv/**"}}}, {fw::Json{{"path", "/srv/private/**"}}}};
  r.global_scopes["fs"] = {{}, {fw::Json{{"path", "$HOME/.ssh/**"}}}};
  return r;
}

// A Caller is {window, webview}; command names must match exactly, so a trailing space, different
// case or a command with no entry is refused.
TEST(AccessCheck, GrantsOnlyNamedCommandsForMatchingWindowsAndNoDenial) {
  Authority authority(sample());
  struct Case {
    const char* command;
    Caller caller;
    bool allowed;
  } cases[] = {
      {"plugin:fs|write_file", {"main", "main"}, true},
      {"plugin:fs|write_file", {"tool-3", "tool-3"}, true},
      {"plugin:fs|write_file", {"other", "other"}, false},
      {"plugin:fs|write_file ", {"main", "main"}, false},
      {"plugin:FS|write_file", {"main", "main"}, false},
      {"plugin:fs|read_file", {"main", "main"}, false},
      {"plugin:dialog|open", {"main", "main"}, true},
      // Granted to remote content only: no call comes from there.
      {"plugin:dialog|save", {"main", "main"}, false},
      {"plugin:fs|remove", {"main", "main"}, false},  // denied beats the "*" grant
      {"plugin:fs|remove", {"other", "other"}, true},
      {"plugin:fs|exists", {"main", "panel"}, true},
      {"plugin:fs|exists", {"panel", "main"}, false},
      {"plugin:window|show", {"main", "main"}, false},
      {"", {"main", "main"}, false},
  };
  for (const auto& c : cases) {
    // On success the result holds the grants that matched, which scopes_for uses below.
    auto result = authority.check(c.command, c.caller);
    EXPECT_EQ(result.ok(), c.allowed) << c.command << " from " << c.caller.window;
    if (!result.ok()) {
      // Each refusal, whatever its cause, carries "not allowed" in its message.
      EXPECT_NE(result.error().message.find("not allowed"), std::string::npos);
    }
  }
}

// The denial applies only to remote content, so a local call from main still passes.
TEST(AccessCheck, ARemoteDenialDoesNotTouchTheApplicationsOwnContent) {
  Resolved r;
  r.allowed["plugin:fs|write_file"] = {local_grant({"main"})};
  Grant remote;
  remote.context = ExecutionContext::Remote;
  remote.remote_url_pattern = "*";
  remote.windows = {"*"};
  r.denied["plugin:fs|write_file"] = {remote};
  EXPECT_TRUE(Authority(r).check("plugin:fs|write_file", {"main", "main"}).ok());
}

// Only the main grant matches, so the scopes are record 1 and then the fs global scope, in that
// order; they are compared as addresses into the authority's own table.
TEST(AccessCheck, ScopesAreThoseOfTheMatchingGrantsPlusThePluginsGlobalScope) {
  Authority authority(sample());
  auto grants = authority.check("plugin:fs|write_file", {"main", "main"});
  ASSERT_TRUE(grants.ok());
  ASSERT_EQ(grants->size(), 1u);
  auto scopes = authority.scopes_for(*grants, "fs");
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes[0], &authority.resolved().scopes.at(1));
  EXPECT_EQ(scopes[1], &authority.resolved().global_scopes.at("fs"));

  auto dialog = authority.check("plugin:dialog|open", {"main", "main"});
  ASSERT_TRUE(dialog.ok());
  // dialog grants carry no scope and there is no global dialog scope, so the list is empty.
  EXPECT_TRUE(authority.scopes_for(*dialog, "dialog").empty());
}

// A default-built authority has no grants, so every check fails.
TEST(AccessCheck, AnEmptyAuthorityRefusesEverything) {
  Authority authority;
  EXPECT_FALSE(authority.check("plugin:dialog|open", {"main", "main"}).ok());
}

}  // namespace
