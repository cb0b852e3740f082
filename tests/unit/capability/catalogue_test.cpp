// The permission catalogue: what the generator makes of the manifests, and
// the compiled-in catalogue, which must be exactly that.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/access_list.hpp"
#include "resolve.hpp"
#include "support/files.hpp"

namespace {

namespace fsys = std::filesystem;
using fw::Json;

// Every manifest the build resolves against: the core's and each plugin's.
std::vector<Json> framework_manifests() {
  // Collects the core's permission files and each plugin folder's permissions.json; plugin folders
  // without that file are skipped. The order is whatever the directory gives, which the catalogue
  // test shows does not matter.
  std::vector<fsys::path> files;
  for (const auto& e : fsys::directory_iterator(fsys::path(KOVA_SOURCE_DIR) / "framework/core/permissions")) {
    files.push_back(e.path());
  }
  for (const auto& e : fsys::directory_iterator(fsys::path(KOVA_SOURCE_DIR) / "framework/plugins")) {
    if (fsys::exists(e.path() / "permissions.json")) files.push_back(e.path() / "permissions.json");
  }
  std::vector<Json> out;
  for (const auto& f : files) out.push_back(kova_test::read_json(f));
  return out;
}

// Copies each view into a JSON array of strings and keeps the list order.
Json texts(std::span<const std::string_view> list) {
  Json out = Json::array();
  for (std::string_view text : list) out.push_back(std::string(text));
  return out;
}

// The compiled catalogue in capability::describe_catalogue's form.
Json describe(fw::acl::PermissionCatalogue catalogue) {
  // Builds the same shape as describe_catalogue for each manifest: key, commands, permissions with
  // allow, deny and scope, then sets. An empty scope text becomes null, and any other is parsed
  // back, so scopes compare as JSON values, not as text.
  Json out = Json::array();
  for (const auto& m : catalogue) {
    Json permissions = Json::array();
    for (const auto& p : m.permissions) {
      permissions.push_back({{"identifier", std::string(p.identifier)},
                             {"allow", texts(p.allow)},
                             {"deny", texts(p.deny)},
                             {"scope", p.scope.empty() ? Json(nullptr) : Json::parse(p.scope)}});
    }
    Json sets = Json::array();
    for (const auto& s : m.sets) sets.push_back({{"identifier", std::string(s.identifier)}, {"permissions", texts(s.permissions)}});
    out.push_back({{"key", std::string(m.key)},
                   {"commands", texts(m.commands)},
                   {"permissions", std::move(permissions)},
                   {"sets", std::move(sets)}});
  }
  return out;
}

TEST(PermissionCatalogue, TheCompiledCatalogueIsTheManifestsCatalogue) {
  std::vector<Json> manifests = framework_manifests();
  auto expected = capability::describe_catalogue(manifests);
  ASSERT_TRUE(expected.ok()) << expected.error().message;
  // The compiled-in catalogue must equal the one built from the manifests now on disk, so a
  // manifest edited without regenerating the catalogue fails here.
  EXPECT_EQ(describe(kova_config::permission_catalogue()), *expected);

  // The order of the files does not matter: the catalogue is in key order.
  std::reverse(manifests.begin(), manifests.end());
  EXPECT_EQ(*capability::describe_catalogue(manifests), *expected);
  // Fifteen manifests, in key order: core first and updater last.
  ASSERT_EQ(expected->size(), 15u);
  EXPECT_EQ(expected->front().at("key"), "core");
  EXPECT_EQ(expected->back().at("key"), "updater");
}

TEST(PermissionCatalogue, HoldsDeclaredAndImpliedPermissionsAndSets) {
  // Only the basic fixture's files manifest is given, so the catalogue holds one entry, at index
  // 0.
  auto described = capability::describe_catalogue(
      {kova_test::read_json(fsys::path(KOVA_CAPABILITY_FIXTURES) / "basic/manifests/files.json")});
  ASSERT_TRUE(described.ok()) << described.error().message;
  const Json& files = described->at(0);
  EXPECT_EQ(files.at("key"), "files");
  EXPECT_EQ(files.at("commands"), Json({"read", "remove", "write", "write_all"}));
  std::vector<std::string> ids;
  for (const Json& p : files.at("permissions")) ids.push_back(p.at("identifier"));
  // Each command yields an allow- and a deny- permission, with the underscore in write_all turned
  // into a hyphen. The declared allow-read-logs and scope-home are added, and the list is in
  // ascending order.
  EXPECT_EQ(ids, (std::vector<std::string>{"allow-read", "allow-read-logs", "allow-remove", "allow-write",
                                           "allow-write-all", "deny-read", "deny-remove", "deny-write",
                                           "deny-write-all", "scope-home"}));
  // Takes the result of find_if without checking it, so every identifier asked for must be in the
  // list.
  auto permission = [&](const std::string& id) {
    return *std::find_if(files.at("permissions").begin(), files.at("permissions").end(),
                         [&](const Json& p) { return p.at("identifier") == id; });
  };
  // A declared permission takes the place of the implied one of that name.
  EXPECT_EQ(permission("allow-write-all").at("allow"), Json({"write_all", "write"}));
  // An implied deny permission denies only its own command and allows nothing.
  EXPECT_EQ(permission("deny-remove").at("deny"), Json({"remove"}));
  EXPECT_EQ(permission("deny-remove").at("allow"), Json::array());
  // A permission without a scope shows null, following describe's rule for an empty scope.
  EXPECT_TRUE(permission("allow-read").at("scope").is_null());
  EXPECT_EQ(permission("scope-home").at("scope"),
            Json::parse(R"({"allow": [{"path": "$HOME/**"}], "deny": [{"path": "$HOME/.ssh/**"}]})"));
  EXPECT_EQ(files.at("sets"), Json::parse(R"([{"identifier": "default", "permissions": ["allow-read", "deny-remove"]}])"));
}

TEST(PermissionCatalogue, RendersEveryTextEscapedAndRefusesBadManifests) {
  // The plugin name holds a quote, the identifier holds a question mark and a backslash, and the
  // scope path holds é. All must come out octal-escaped, é as its two UTF-8 bytes.
  const Json manifest = Json::parse(R"({"plugin": "x\"y", "commands": ["a"],
      "permissions": [{"identifier": "p?\\q", "commands": {"allow": ["a"]}, "scope": {"allow": [{"path": "/\u00e9"}]}}]})");
  auto cpp = capability::render_catalogue_cpp({manifest});
  ASSERT_TRUE(cpp.ok()) << cpp.error().message;
  EXPECT_NE(cpp->find(R"({"x\042y"sv, kCommands0, kPermissions0, {}})"), std::string::npos) << *cpp;
  EXPECT_NE(cpp->find(R"("p\077\134q"sv)"), std::string::npos) << *cpp;
  // The scope is stored as compact JSON text, with a deny list added as empty when the manifest
  // gives none.
  EXPECT_NE(cpp->find(R"("{\042allow\042:[{\042path\042:\042/\303\251\042}],\042deny\042:[]}"sv)"), std::string::npos)
      << *cpp;
  EXPECT_NE(cpp->find("fw::acl::PermissionCatalogue permission_catalogue()"), std::string::npos);

  // The same manifest given twice is refused rather than rendered.
  auto twice = capability::render_catalogue_cpp({manifest, manifest});
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.error().message.find("two permission manifests"), std::string::npos);
}

}  // namespace
