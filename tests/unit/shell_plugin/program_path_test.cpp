/*
 * Tests program_beside, which places a program in the executable's folder. When that folder is
 * named exactly "deps" and has a parent, the program goes in the parent instead. A given extension
 * is appended unless the name already ends in it with the same case. An executable path with no
 * folder part is refused.
 */
#include "plugins/shell/program_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fw::shell {
namespace {

struct PathCase {
  const char* name;
  const char* executable;
  const char* program;
  const char* extension;
  const char* expected;
};

class ProgramBesideTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramBesideTest, PlacesTheProgramBesideTheExecutable) {
  const auto& c = GetParam();
  // Each row gives the executable, the program name, the extension and the expected path. For
  // example, "tool.EXE" with "exe" becomes "/k/tool.EXE.exe", because the comparison is
  // case-sensitive.
  auto path = program_beside(c.executable, c.program, c.extension);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(path->string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramBesideTest,
    ::testing::Values(
        PathCase{"SameFolder", "/opt/kova/kova", "node-server", "", "/opt/kova/node-server"},
        PathCase{"DepsFolderMeansItsParent", "/opt/kova/deps/kova", "node-server", "", "/opt/kova/node-server"},
        PathCase{"DepsAtTheRoot", "/deps/kova", "node-server", "", "/node-server"},
        PathCase{"DepsOnlyAsTheLastFolder", "/a/deps/b/kova", "node-server", "", "/a/deps/b/node-server"},
        PathCase{"DepsMatchedExactly", "/a/Deps/kova", "node-server", "", "/a/Deps/node-server"},
        PathCase{"DepsAsPartOfAName", "/a/mydeps/kova", "node-server", "", "/a/mydeps/node-server"},
        PathCase{"RelativeDepsWithoutParentStays", "deps/kova", "node-server", "", "deps/node-server"},
        PathCase{"ExtensionAppended", "/k/kova.exe", "node-server", "exe", "/k/node-server.exe"},
        PathCase{"ExtensionNotDoubled", "/k/kova.exe", "node-server.exe", "exe", "/k/node-server.exe"},
        // The name is extended, never has its own extension replaced.
        PathCase{"OtherExtensionExtended", "/k/kova.exe", "node.server", "exe", "/k/node.server.exe"},
        PathCase{"ExtensionMatchedExactly", "/k/kova.exe", "tool.EXE", "exe", "/k/tool.EXE.exe"},
        PathCase{"NoExtensionOnThisPlatform", "/k/kova", "node.server", "", "/k/node.server"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramBeside, ExecutableWithoutAFolderFails) {
  // A bare "kova" has no folder part, so there is nowhere to place the program and the error says
  // so.
  auto path = program_beside("kova", "node-server", "");
  ASSERT_FALSE(path.ok());
  EXPECT_NE(path.error().message.find("no folder"), std::string::npos);
}

}  // namespace
}  // namespace fw::shell
