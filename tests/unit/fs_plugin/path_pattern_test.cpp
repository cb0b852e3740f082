/*
 * Tests PathPattern, which parses an absolute glob that may begin with $HOME and matches it
 * against paths component by component. * and ? stay within one component, ** spans any number of
 * components including none, and the home value is taken as literal text. Patterns with relative
 * parts, "." or "..", or unknown placeholders are refused.
 */
#include "plugins/fs/path_pattern.hpp"

#include <gtest/gtest.h>

namespace {

using fw::fs::PathPattern;
using fw::fs::Placeholders;

TEST(PathPattern, MatchesComponentWise) {
  const Placeholders home{"/home/asha"};
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  } cases[] = {
      {"$HOME/**", "/home/asha/a.txt", true},
      {"$HOME/**", "/home/asha/deep/er/a.txt", true},
      {"$HOME/**", "/home/asha", true},
      {"$HOME/**", "/home/ashalike/a.txt", false},
      {"$HOME/**", "/home/other/a.txt", false},
      {"$HOME/**", "/home", false},
      {"$HOME/**", "/", false},
      {"$HOME/*.csv", "/home/asha/r.csv", true},
      {"$HOME/*.csv", "/home/asha/sub/r.csv", false},
      {"$HOME/**/*.csv", "/home/asha/sub/r.csv", true},
      {"$HOME/**/*.csv", "/home/asha/r.csv", true},
      {"$HOME/**/*.csv", "/home/asha/r.csv.txt", false},
      {"/srv/**/logs/**", "/srv/a/b/logs/x", true},
      {"/srv/**/logs/**", "/srv/a/b/log/x", false},
      {"/srv/?.txt", "/srv/a.txt", true},
      {"/srv/?.txt", "/srv/ab.txt", false},
      {"/srv/a*b*c", "/srv/axxbyyc", true},
      {"/srv/a*b*c", "/srv/axxcyyb", false},
      {"/srv/**", "relative/srv/x", false},
  };
  for (const auto& c : cases) {
    auto p = PathPattern::parse(c.pattern, home);
    ASSERT_TRUE(p) << c.pattern;
    EXPECT_EQ(p->matches(c.path), c.match) << c.pattern << " vs " << c.path;
  }
}

TEST(PathPattern, TheHomeFolderIsTakenLiterally) {
  // Glob characters inside the home value match only themselves.
  auto p = PathPattern::parse("$HOME/**", Placeholders{"/home/a*b?"});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->matches("/home/a*b?/x"));
  EXPECT_FALSE(p->matches("/home/aXXb!/x"));
}

TEST(PathPattern, RefusesWhatItCannotMeanSafely) {
  const Placeholders home{"/home/asha"};
  // "$HOME" alone is the one text in this list that parses, and it means the folder alone.
  for (const char* text : {"relative/**", "$HOME", "$HOMEX/**", "$APPDATA/**", "$HOME/../**", "/srv/./x", ""}) {
    auto p = PathPattern::parse(text, home);
    if (std::string_view(text) == "$HOME") {
      ASSERT_TRUE(p);  // the folder itself, nothing below it
      EXPECT_TRUE(p->matches("/home/asha"));
      EXPECT_FALSE(p->matches("/home/asha/x"));
      continue;
    }
    EXPECT_FALSE(p) << text;
  }
  // Without a home value, $HOME cannot be filled in and parsing fails.
  EXPECT_FALSE(PathPattern::parse("$HOME/**", Placeholders{}));  // no home folder known
}

}  // namespace
