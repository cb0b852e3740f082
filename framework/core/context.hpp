// The application context: everything compiled in that the framework needs to
// build the application. Made once, before the build, from constants.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/acl.hpp"
#include "core/assets.hpp"
#include "core/image.hpp"
#include "core/json_describe.hpp"
#include "core/semver.hpp"
#include "core/tray.hpp"

namespace fw {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height;
  bool center = false;
  bool visible = true;
  bool create = true;
  bool resizable = true, closable = true, decorations = true;
  bool focus = true;
  bool maximized = false, fullscreen = false;
  bool always_on_top = false, skip_taskbar = false;
  bool drag_drop_enabled = true;  // the framework takes files dropped on the window
};

struct SecurityConfig {
  std::string csp;  // the stored policy, one line
};

struct BuildConfig {
  std::string dev_url;
  std::string frontend_dist;
};

// How the installers are made, as the configuration says; nothing in the
// running program reads it. Constant data: it lies in read-only memory.
struct BundleConfig {
  std::string_view targets;                           // "all": every installer format
  std::span<const std::string_view> icons;            // the installers' icon files, in order
  std::span<const std::string_view> external_binaries;  // programs installed beside the executable
  struct Windows {
    std::string_view webview_install_mode;  // "downloadBootstrapper": fetch Microsoft's when WebView2 is missing
    bool webview_install_silent = false;
    bool allow_downgrades = false;
  } windows;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayConfig> tray;
  bool with_global_api = true;
  Json plugins = Json::object();  // plugin name -> its configuration value
  BuildConfig build;
  BundleConfig bundle;
};

struct Context {
  Config config;
  std::unique_ptr<AssetProvider> assets;
  Image default_window_icon{};
  PackageInfo package;
  acl::Authority authority;
  std::vector<std::string_view> init_scripts;  // run in every page, in order
  std::optional<Image> tray_icon;
};

}  // namespace fw
