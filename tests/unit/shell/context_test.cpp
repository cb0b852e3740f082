// The generated application context holds the configuration as compiled in.
#include <gtest/gtest.h>

#include "config/access_list.hpp"
#include "lib/app_context.hpp"
#include "lib/commands.hpp"
#include "support/files.hpp"

namespace {

// The context is built on first use and then shared by every test in this file. A function-local
// static builds it exactly once, even if tests run on several threads, and keeps the build out of
// the order of static initialisation.
const fw::Context& context() {
  static const fw::Context ctx = kova_lib::build_app_context(kova_asset_table());
  return ctx;
}

TEST(AppContext, IdentityAndPackage) {
  const auto& ctx = context();
  EXPECT_EQ(ctx.config.product_name, "KOVA");
  EXPECT_EQ(ctx.config.version, "2.0.0");
  EXPECT_EQ(ctx.config.identifier, "com.corvane.kova");
  EXPECT_EQ(ctx.package.name, "KOVA");
  EXPECT_EQ(ctx.package.crate_name, "kova");
  // The package version compares as parsed parts, so "2.0.0" must appear as major 2, minor 0,
  // patch 0, with empty pre-release and build strings.
  EXPECT_EQ(ctx.package.version, (fw::SemVer{2, 0, 0, "", ""}));
  EXPECT_EQ(ctx.package.authors, "Corvane Technologies <support@corvane.com>");
  // The test only requires the description to contain the organisation's name, so the rest of the
  // text can be reworded freely.
  EXPECT_NE(ctx.package.description.find("Corvane Technologies"), std::string::npos);
}

TEST(AppContext, AppVersionIsTheConfiguredVersion) {
  EXPECT_EQ(kova_lib::app_version(), context().config.version);
  // A length of 5 only holds for single-digit major, minor and patch numbers, as in "2.0.0". A
  // version such as "2.10.0" would fail this line even where the equality above passes.
  EXPECT_EQ(kova_lib::app_version().size(), 5u);
}

// config/app.json is the one source of the version: the context, the command
// and the project (whose version the Debian package takes) all carry it.
TEST(AppContext, EveryVersionIsTheConfigurationsVersion) {
  // The configuration file named by KOVA_APP_CONFIG is read as the test runs. The other three
  // values are fixed when the program is built, so this test catches a build that no longer
  // matches the file.
  const std::string configured = kova_test::read_json(KOVA_APP_CONFIG).at("version");
  EXPECT_EQ(configured, "2.0.0");
  EXPECT_EQ(kova_lib::app_version(), configured);
  EXPECT_EQ(context().config.version, configured);
  EXPECT_EQ(KOVA_PROJECT_VERSION, configured);
}

TEST(AppContext, BundleSettings) {
  const fw::BundleConfig& bundle = context().config.bundle;
  EXPECT_EQ(bundle.targets, "all");
  // The icon range is copied into a vector of string views so that gtest compares it element by
  // element and in order.
  EXPECT_EQ(std::vector<std::string_view>(bundle.icons.begin(), bundle.icons.end()),
            (std::vector<std::string_view>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                           "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(std::vector<std::string_view>(bundle.external_binaries.begin(), bundle.external_binaries.end()),
            std::vector<std::string_view>{"binaries/node-server"});
  EXPECT_EQ(bundle.windows.webview_install_mode, "downloadBootstrapper");
  EXPECT_TRUE(bundle.windows.webview_install_silent);
  EXPECT_TRUE(bundle.windows.allow_downgrades);
}

// The authority holds the compiled-in catalogue itself, not a copy: fifteen
// manifests in the order of their keys.
TEST(AppContext, TheAuthorityCarriesThePermissionCatalogue) {
  const fw::acl::PermissionCatalogue catalogue = context().authority.catalogue();
  // Comparing data pointers rather than contents shows that the authority refers to the same
  // storage that permission_catalogue() returns, not to a copy of it.
  EXPECT_EQ(catalogue.data(), kova_config::permission_catalogue().data());
  std::vector<std::string_view> keys;
  // Keys are gathered in stored order. In the expected list, "core" comes before "core:app"
  // because a string sorts before any longer string that starts with it.
  for (const auto& manifest : catalogue) keys.push_back(manifest.key);
  EXPECT_EQ(keys, (std::vector<std::string_view>{"core", "core:app", "core:event", "core:image", "core:menu",
                                                 "core:path", "core:resources", "core:tray", "core:webview",
                                                 "core:window", "dialog", "fs", "notification", "shell",
                                                 "updater"}));
}

TEST(AppContext, TheOneMainWindow) {
  const auto& windows = context().config.windows;
  // ASSERT ends the test before windows[0] is read if the list is empty.
  ASSERT_EQ(windows.size(), 1u);
  const fw::WindowConfig& w = windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "KOVA \xE2\x80\x94 Corvane Technologies");
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(w.min_width, 1024.0);
  EXPECT_EQ(w.min_height, 640.0);
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.visible);
  // Left at the framework's defaults.
  EXPECT_TRUE(w.create && w.resizable && w.decorations && w.closable && w.drag_drop_enabled);
  EXPECT_FALSE(w.maximized || w.fullscreen || w.always_on_top || w.skip_taskbar);
}

TEST(AppContext, SecurityAndBuildSettings) {
  const auto& c = context().config;
  EXPECT_EQ(c.security.csp,
            "default-src 'self'; connect-src 'self' http://localhost:3001 https://api.anthropic.com; "
            "img-src 'self' data:; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
            "font-src 'self' https://fonts.gstatic.com");
  EXPECT_EQ(c.build.dev_url, "http://localhost:5173/");
  EXPECT_EQ(c.build.frontend_dist, "../client/dist");
}

TEST(AppContext, GlobalScriptsInOrder) {
  const auto& scripts = context().init_scripts;
  // Checking for exactly six scripts guards the indexes 0 to 5 used below.
  ASSERT_EQ(scripts.size(), 6u);
  EXPECT_NE(scripts[0].find("__DESKTOP__ ="), std::string_view::npos);
  const char* plugins[] = {"dialog", "fs", "notification", "shell", "updater"};
  // Scripts 1 to 5 each define one plugin's api entry, in the order of the plugins array. For
  // example, i = 2 looks for "api.notification =" in scripts[3].
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(scripts[i + 1].find(std::string("api.") + plugins[i] + " ="), std::string_view::npos) << plugins[i];
}

TEST(AppContext, ImagesTrayAndPluginSettings) {
  const auto& ctx = context();
  // The default window icon and the tray icon are told apart by their widths, 32 and 512.
  EXPECT_EQ(ctx.default_window_icon.width, 32u);
  // ASSERT stops the test before the empty optional is dereferenced.
  ASSERT_TRUE(ctx.tray_icon.has_value());
  EXPECT_EQ(ctx.tray_icon->width, 512u);
  ASSERT_TRUE(ctx.config.tray.has_value());
  EXPECT_EQ(ctx.config.tray->id, "main");
  EXPECT_EQ(ctx.config.tray->title, "KOVA");
  const fw::Json& updater = ctx.config.plugins.at("updater");
  EXPECT_EQ(updater.at("pubkey"), "");
  EXPECT_EQ(updater.at("endpoints").size(), 1u);
  EXPECT_EQ(ctx.config.plugins.size(), 1u);  // the other plugins have no configuration
  // The asset pointer must be non-null before get is called; the index page is looked up by a path
  // with a leading slash.
  ASSERT_NE(ctx.assets, nullptr);
  EXPECT_TRUE(ctx.assets->get("/index.html").has_value());
}

}  // namespace
