/*
 * Tests check_path, which takes a path sent by a page, a PathScope built from scope records with
 * $HOME filled in, and the run's GrantedPaths, and answers with the resolved path or a "path not
 * allowed: " error. Links are resolved along the way, so the place a path leads to is what gets
 * matched. Deny patterns beat allow patterns and grants alike. Grants match exactly or recursively
 * and exist only in the GrantedPaths instance that holds them.
 */
#include <gtest/gtest.h>

#include "core/granted_paths.hpp"
#include "plugins/fs/path_scope.hpp"
#include "scratch_tree.hpp"

namespace {

using fs_test::ScratchTree;
using fw::Json;
using fw::fs::check_path;
using fw::fs::PathScope;
using fw::fs::Placeholders;

// The same record the fs commands tests send: everything below $HOME, with nothing denied.
fw::acl::ScopeRecord home_scope() { return {{Json{{"path", "$HOME/**"}}}, {}}; }

class PathCheck : public ::testing::Test {
 protected:
  ScratchTree tree;
  fw::acl::ScopeRecord record = home_scope();
  PathScope scope = PathScope::from_records({&record}, {Placeholders{tree.home.string()}});
  fw::GrantedPaths granted;
};

TEST_F(PathCheck, AllowsPathsBelowHomeAsTheyResolve) {
  struct Case {
    std::string path;
    std::string resolved;
  } cases[] = {
      {tree.at(tree.home / "new.txt"), tree.at(tree.home / "new.txt")},
      {tree.at(tree.home / "docs" / "existing.txt"), tree.at(tree.home / "docs" / "existing.txt")},
      {tree.at(tree.home / "not-yet" / "deeper" / "x.txt"), tree.at(tree.home / "not-yet" / "deeper" / "x.txt")},
      {tree.home.string() + "//docs/./x.txt", tree.at(tree.home / "docs" / "x.txt")},
      {tree.home.string() + "/docs/", tree.at(tree.home / "docs")},
      // Through a link outside home that leads back in: the place is in home.
      {tree.at(tree.outside / "link-in" / "x.txt"), tree.at(tree.home / "docs" / "x.txt")},
  };
  for (const auto& c : cases) {
    auto r = check_path(c.path, scope, &granted);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().message;
    EXPECT_EQ(*r, c.resolved) << c.path;
  }
}

TEST_F(PathCheck, RefusesWhatLeavesTheScope) {
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {tree.at(tree.outside / "x.txt"), "outside the allowed folders"},
      {"/etc/passwd", "outside the allowed folders"},
      {"relative.txt", "not absolute"},
      {"docs/x.txt", "not absolute"},
      {"", "empty"},
      {tree.home.string() + "/../outside/x.txt", "\"..\""},
      {tree.home.string() + "/docs/../../outside/x.txt", "\"..\""},
      {tree.home.string() + "/docs/..", "\"..\""},
      {tree.at(tree.home / "link-out" / "x.txt"), "symbolic link"},
      {tree.at(tree.home / "link-out"), "symbolic link"},
      {tree.at(tree.home / "secret-link.txt"), "symbolic link"},
      {tree.at(tree.home / "dangling.txt"), "cannot resolve"},
      {tree.at(tree.home / "loop" / "x"), "cannot resolve"},
      {tree.home.string() + std::string("/a\0b", 4), "NUL"},
  };
  for (const auto& c : cases) {
    auto r = check_path(c.path, scope, &granted);
    ASSERT_FALSE(r.ok()) << c.path << " allowed as " << *r;
    EXPECT_NE(r.error().message.find(c.reason), std::string::npos) << c.path << ": " << r.error().message;
    EXPECT_EQ(r.error().message.rfind("path not allowed: ", 0), 0u) << r.error().message;
  }
}

TEST_F(PathCheck, DenyEntriesWinAsSentAndAsResolved) {
  // The deny list mixes an object entry with a bare string entry.
  fw::acl::ScopeRecord with_deny{{Json{{"path", "$HOME/**"}}}, {Json{{"path", "$HOME/docs/**"}}, Json("/nowhere/**")}};
  PathScope s = PathScope::from_records({&with_deny}, {Placeholders{tree.home.string()}});
  EXPECT_FALSE(check_path(tree.at(tree.home / "docs" / "a.txt"), s, &granted).ok());
  // link-in resolves into the denied docs folder, so the denial applies to the resolved path too.
  EXPECT_FALSE(check_path(tree.at(tree.outside / "link-in" / "a.txt"), s, &granted).ok());
  EXPECT_TRUE(check_path(tree.at(tree.home / "a.txt"), s, &granted).ok());
  // A granted path does not lift a denial either.
  granted.allow(tree.at(tree.home / "docs" / "a.txt"), fw::GrantedPaths::Reach::Exact);
  EXPECT_FALSE(check_path(tree.at(tree.home / "docs" / "a.txt"), s, &granted).ok());
}

TEST_F(PathCheck, GrantedPathsAreAllowedWhereverTheyLie) {
  const std::string picked = tree.at(tree.outside / "report.csv");
  EXPECT_FALSE(check_path(picked, scope, &granted).ok());
  granted.allow(picked, fw::GrantedPaths::Reach::Exact);
  EXPECT_TRUE(check_path(picked, scope, &granted).ok());
  // An Exact grant covers neither a longer name nor anything below the path.
  EXPECT_FALSE(check_path(tree.at(tree.outside / "report.csv.bak"), scope, &granted).ok());
  EXPECT_FALSE(check_path(tree.at(tree.outside / "report.csv" / "x"), scope, &granted).ok());

  const std::string folder = tree.at(tree.root / "picked");
  std::filesystem::create_directories(folder + "/sub");
  granted.allow(folder, fw::GrantedPaths::Reach::Exact);
  EXPECT_FALSE(check_path(folder + "/a.txt", scope, &granted).ok());
  // Recursive widens the grant to everything below the folder, but not to a sibling whose name
  // merely starts the same way.
  granted.allow(folder, fw::GrantedPaths::Reach::Recursive);
  EXPECT_TRUE(check_path(folder + "/a.txt", scope, &granted).ok());
  EXPECT_TRUE(check_path(folder + "/sub/b.txt", scope, &granted).ok());
  EXPECT_FALSE(check_path(folder + "-other/a.txt", scope, &granted).ok());
  // Another instance (the next run) knows none of them.
  fw::GrantedPaths fresh;
  // Grants live only in the instance that holds them.
  EXPECT_FALSE(check_path(picked, scope, &fresh).ok());
}

TEST_F(PathCheck, AGrantedPathIsMatchedAsItResolvesNow) {
  // Picked through a link: what was granted is the place, not the name.
  granted.allow(tree.at(tree.home / "link-out" / "picked.txt"), fw::GrantedPaths::Reach::Exact);
  EXPECT_TRUE(check_path(tree.at(tree.outside / "picked.txt"), scope, &granted).ok());
  EXPECT_TRUE(check_path(tree.at(tree.home / "link-out" / "picked.txt"), scope, &granted).ok());
}

// When home is reached through a link, a pattern built from the link's name alone cannot match,
// because checked paths are resolved first; listing both forms makes it match.
TEST_F(PathCheck, AHomeFolderBehindALinkIsMatchedInBothForms) {
  std::filesystem::create_directory_symlink(tree.home, tree.root / "home-link");
  Placeholders named{tree.at(tree.root / "home-link")};
  Placeholders real{tree.home.string()};
  PathScope both = PathScope::from_records({&record}, {named, real});
  EXPECT_TRUE(check_path(tree.at(tree.root / "home-link" / "a.txt"), both, &granted).ok());
  PathScope named_only = PathScope::from_records({&record}, {named});
  EXPECT_FALSE(check_path(tree.at(tree.root / "home-link" / "a.txt"), named_only, &granted).ok());
}

TEST_F(PathCheck, NoScopeAllowsNothing) {
  PathScope none = PathScope::from_records({}, {Placeholders{tree.home.string()}});
  EXPECT_FALSE(check_path(tree.at(tree.home / "a.txt"), none, &granted).ok());
  // Entries that are not objects, use another key, or name an unknown placeholder grant nothing.
  fw::acl::ScopeRecord odd{{Json(5), Json{{"file", "$HOME/**"}}, Json("$UNKNOWN/**")}, {}};
  PathScope bad = PathScope::from_records({&odd}, {Placeholders{tree.home.string()}});
  EXPECT_FALSE(check_path(tree.at(tree.home / "a.txt"), bad, &granted).ok());
}

}  // namespace
