#include "server/log_path.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/environment.hpp"

namespace kova_lib::server {
namespace {

struct PathCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::optional<std::string> expected;
};

class SidecarLogPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SidecarLogPathTest, PlacesTheLogInTheDataFolder) {
  const auto& c = GetParam();
  auto path = sidecar_log_path(kova_test::environment_of(c.environment));
  if (!c.expected) {
    EXPECT_EQ(path, std::nullopt) << *path;
  } else {
    ASSERT_TRUE(path);
    EXPECT_EQ(path->string(), *c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SidecarLogPathTest,
    ::testing::Values(
        PathCase{"XdgDataHome", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/KOVA/sidecar.log"},
        PathCase{"XdgDataHomeWithTrailingSlash", {{"XDG_DATA_HOME", "/data/"}}, "/data/KOVA/sidecar.log"},
        PathCase{"HomeWhenNoXdgDataHome", {{"HOME", "/home/u"}}, "/home/u/.local/share/KOVA/sidecar.log"},
        PathCase{"HomeWhenXdgDataHomeEmpty", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
                 "/home/u/.local/share/KOVA/sidecar.log"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        PathCase{"HomeWhenXdgDataHomeRelative", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
                 "/home/u/.local/share/KOVA/sidecar.log"},
        PathCase{"UnicodeNamesPass", {{"HOME", "/home/J\xC3\xBCrgen"}}, "/home/J\xC3\xBCrgen/.local/share/KOVA/sidecar.log"},
        PathCase{"NothingSet", {}, std::nullopt},
        PathCase{"EmptyHome", {{"HOME", ""}}, std::nullopt},
        PathCase{"HomeNotUtf8", {{"HOME", "/home/\xFF"}}, std::nullopt},
        PathCase{"XdgDataHomeNotUtf8", {{"XDG_DATA_HOME", "/data/\xC3"}, {"HOME", "/home/u"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova_lib::server
