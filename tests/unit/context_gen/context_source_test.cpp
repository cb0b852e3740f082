// The context generator: the installer settings it compiles in, and the
// configurations it refuses (the build step fails with the setting's name).
#include "context_source.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/files.hpp"

namespace {

using nlohmann::json;

// Both read the project's real configuration files, so the expected constants below follow what
// those files hold.
json app() { return kova_test::read_json(KOVA_CONFIG_DIR "/app.json"); }
json bundle() { return kova_test::read_json(KOVA_CONFIG_DIR "/bundle.json"); }

TEST(ContextSource, CompilesTheBundleSettingsInAsConstants) {
  const std::string cpp = kova_context_gen::context_source(app(), bundle());
  // Each fragment of the generated source must appear word for word, indentation included.
  for (const char* line : {
           "constexpr std::string_view kBundleIcons[] = {\"icons/32x32.png\"sv, \"icons/128x128.png\"sv, "
           "\"icons/128x128@2x.png\"sv, \"icons/icon.icns\"sv, \"icons/icon.ico\"sv};",
           "constexpr std::string_view kBundleExternalBinaries[] = {\"binaries/node-server\"sv};",
           "constexpr fw::BundleConfig kBundle{",
           "    .targets = \"all\"sv,",
           "    .windows = {.webview_install_mode = \"downloadBootstrapper\"sv,",
           "                .webview_install_silent = true,",
           "                .allow_downgrades = true},",
           "  c.bundle = kBundle;",
       }) {
    EXPECT_NE(cpp.find(line), std::string::npos) << line;
  }
}

TEST(ContextSource, EveryTextIsEscapedAndAnEmptyListIsAnEmptySpan) {
  json b = bundle();
  // The quotes and the question mark in the icon path must become \042 and \077; the empty
  // external binary list leaves out its array and writes an empty span.
  b["icon"] = json::array({"icons/\"odd\"?.png"});
  b["externalBin"] = json::array();
  const std::string cpp = kova_context_gen::context_source(app(), b);
  EXPECT_NE(cpp.find(R"({"icons/\042odd\042\077.png"sv})"), std::string::npos) << cpp;
  EXPECT_EQ(cpp.find("kBundleExternalBinaries"), std::string::npos);
  EXPECT_NE(cpp.find("    .external_binaries = {},"), std::string::npos);
}

TEST(ContextSource, RefusesBundleSettingsItCannotCompile) {
  struct Case {
    const char* what;
    const char* pointer;  // where the bad value goes, as a JSON pointer
    json value;
    const char* message;
  } cases[] = {
      {"an unknown setting", "/publisher", "Corvane", "unknown bundle setting \"publisher\""},
      {"an unknown Windows setting", "/windows/wix", json::object(), "unknown bundle windows setting \"wix\""},
      {"targets not a text", "/targets", json::array({"deb"}), "\"targets\" must be a string"},
      {"icons not a list", "/icon", "icons/icon.ico", "\"icon\" must be a list of strings"},
      {"an icon not a text", "/icon/0", 32, "\"icon\" must be a list of strings"},
      {"silent not a flag", "/windows/webviewInstallMode/silent", "yes", "\"silent\" must be true or false"},
      {"webview install mode not an object", "/windows/webviewInstallMode", "skip",
       "bundle webviewInstallMode must be an object"},
  };
  for (const Case& c : cases) {
    json b = bundle();
    // Each case starts from the valid bundle and overwrites one value through a JSON pointer;
    // writing through a pointer to a member that does not exist creates it, as for publisher.
    b[json::json_pointer(c.pointer)] = c.value;
    // The generator refuses by throwing runtime_error; if the value is accepted, a failure is
    // recorded, and otherwise the message must contain the setting's phrase.
    try {
      kova_context_gen::context_source(app(), b);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  json b = bundle();
  // A missing allowDowngrades is also refused, and any message is accepted here.
  b["windows"].erase("allowDowngrades");
  EXPECT_THROW(kova_context_gen::context_source(app(), b), std::runtime_error);
}

}  // namespace
