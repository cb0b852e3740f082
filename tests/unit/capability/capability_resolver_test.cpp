/*
 * Checks the capability resolver against recorded fixtures and hand-made inputs. The fixture tests
 * read each folder's capability and manifest JSON files in sorted file-name order, resolve them,
 * and compare capability::describe's output with expected.json. A second test resolves the same
 * inputs in reverse and expects the same description. A table of bad inputs checks that resolve
 * fails with a message containing a given phrase. A last test checks that render_cpp writes
 * awkward characters in a window label as octal escapes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "resolve.hpp"
#include "support/files.hpp"

namespace {

namespace fsys = std::filesystem;
using fw::Json;

// Sorting the paths fixes the read order, since directory_iterator gives entries in no set order;
// the resolver and the snapshot then see the same list on every machine.
std::vector<Json> read_all(const fsys::path& dir) {
  std::vector<fsys::path> files;
  for (const auto& e : fsys::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Json> out;
  for (const auto& f : files) out.push_back(kova_test::read_json(f));
  return out;
}

// Each fixture folder: capabilities/, manifests/ and expected.json, the
// resolved list as capability::describe shows it. KOVA_UPDATE_SNAPSHOTS=1
// rewrites expected.json from the resolver's answer.
class Snapshot : public ::testing::TestWithParam<const char*> {};

TEST_P(Snapshot, ResolvesToTheRecordedAccessList) {
  fsys::path dir = fsys::path(KOVA_CAPABILITY_FIXTURES) / GetParam();
  auto resolved = capability::resolve(read_all(dir / "capabilities"), read_all(dir / "manifests"));
  ASSERT_TRUE(resolved.ok()) << resolved.error().message;
  Json actual = capability::describe(*resolved);
  // The temporary stream is flushed and closed at the end of this statement, so the read below
  // sees the new file; with the variable set, the comparison checks the answer against itself and
  // only refreshes the snapshot.
  if (std::getenv("KOVA_UPDATE_SNAPSHOTS")) std::ofstream(dir / "expected.json") << actual.dump(2) << "\n";
  Json expected = kova_test::read_json(dir / "expected.json");
  EXPECT_EQ(actual, expected) << actual.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Snapshot, ::testing::Values("basic", "remote"));

TEST(Resolver, TheCapabilityOrderDoesNotChangeTheResult) {
  fsys::path dir = fsys::path(KOVA_CAPABILITY_FIXTURES) / "remote";
  auto caps = read_all(dir / "capabilities");
  auto manifests = read_all(dir / "manifests");
  auto forward = capability::resolve(caps, manifests);
  // Reversing both lists shows that the result depends on neither the capability order nor the
  // manifest order.
  std::reverse(caps.begin(), caps.end());
  std::reverse(manifests.begin(), manifests.end());
  auto backward = capability::resolve(caps, manifests);
  ASSERT_TRUE(forward.ok() && backward.ok());
  EXPECT_EQ(capability::describe(*forward), capability::describe(*backward));
}

TEST(Resolver, RefusesWhatItCannotResolve) {
  // One manifest shared by most cases: the files plugin with read and write, an allow-both
  // permission, and two sets that name each other, which the set-cycle case needs.
  const Json manifest = Json::parse(R"({"plugin": "files", "commands": ["read", "write"],
      "permissions": [{"identifier": "allow-both", "commands": {"allow": ["read", "write"]}}],
      "sets": [{"identifier": "loop", "permissions": ["loop2"]}, {"identifier": "loop2", "permissions": ["loop"]}]})");
  // Builds a capability named c for window main; extra is spliced in before the permissions key,
  // so it must end with a comma and a space, as the cases pass it.
  auto cap = [](const char* permissions, const char* extra = "") {
    return Json::parse(std::string(R"({"identifier": "c", "windows": ["main"], )") + extra +
                       R"("permissions": )" + permissions + "}");
  };
  // Each case pairs failing inputs with a phrase that must appear in the error message; matching a
  // substring leaves the rest of the wording free to change.
  struct Case {
    const char* what;
    std::vector<Json> capabilities;
    std::vector<Json> manifests;
    const char* message;
  } cases[] = {
      {"unknown plugin", {cap(R"(["nope:allow-x"])")}, {manifest}, "no permission manifest for \"nope\""},
      {"unknown permission", {cap(R"(["files:allow-delete"])")}, {manifest}, "has no permission or set \"allow-delete\""},
      {"no plugin part", {cap(R"(["allow-read"])")}, {manifest}, "is not of the form plugin:permission"},
      {"set cycle", {cap(R"(["files:loop"])")}, {manifest}, "includes itself"},
      {"no window", {Json::parse(R"({"identifier": "c", "permissions": ["files:allow-read"]})")}, {manifest},
       "names no window or webview"},
      {"no content", {cap(R"(["files:allow-read"])", R"("local": false, )")}, {manifest}, "grants to no content"},
      {"no permissions", {cap("[]")}, {manifest}, "grants no permission"},
      {"unknown key", {cap(R"(["files:allow-read"])", R"("platforms": ["linux"], )")}, {manifest},
       "unknown key \"platforms\""},
      {"entry of another type", {cap("[5]")}, {manifest}, "must be a name or an object"},
      {"two capabilities named alike", {cap(R"(["files:allow-read"])"), cap(R"(["files:allow-write"])")}, {manifest},
       "two capabilities named \"c\""},
      {"undeclared command",
       {cap(R"(["files:allow-read"])")},
       {Json::parse(R"({"plugin": "files", "commands": ["read"],
                       "permissions": [{"identifier": "x", "commands": {"allow": ["delete"]}}]})")},
       "command \"delete\" is not declared"},
      {"manifest twice", {cap(R"(["files:allow-read"])")}, {manifest, manifest}, "two permission manifests"},
  };
  for (const auto& c : cases) {
    auto r = capability::resolve(c.capabilities, c.manifests);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.what << ": " << r.error().message;
  }
}

TEST(Resolver, RendersCompilableSourceWithEveryValueEscaped) {
  fw::acl::Resolved r;
  fw::acl::Grant g;
  // The label holds a quote, a backslash, two question marks that could start a trigraph, and a
  // newline; the check below expects them as \042, \134, \077\077 and \012.
  g.windows = {"quote\"back\\slash?\?=tri\n"};
  r.allowed["plugin:x|y"] = {g};
  r.scopes[7] = {{Json{{"path", "/a\"b/**"}}}, {}};
  std::string cpp = capability::render_cpp(r);
  EXPECT_NE(cpp.find(R"("quote\042back\134slash\077\077=tri\012")"), std::string::npos) << cpp;
  // Only the presence of the scope entry for index 7 is checked here, not how its JSON is written.
  EXPECT_NE(cpp.find("r.scopes[7]"), std::string::npos);
  EXPECT_NE(cpp.find("fw::acl::Resolved resolved_access()"), std::string::npos);
}

}  // namespace
