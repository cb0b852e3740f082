#include "context_source.hpp"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "codegen/cpp_literal.hpp"

namespace kova_context_gen {

using nlohmann::json;

namespace {

std::string literal(const std::string& s) { return kova_codegen::cpp_string_literal(s); }

std::string boolean(bool b) { return b ? "true" : "false"; }

std::string number(const json& j) {
  std::ostringstream os;
  os.precision(17);
  os << j.get<double>();
  std::string s = os.str();
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

const json& need(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) throw std::runtime_error(std::string("missing key \"") + key + "\"");
  return *it;
}

std::string text(const json& j, const char* key) {
  const json& v = need(j, key);
  if (!v.is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
  return v.get<std::string>();
}

void emit_window(std::ostream& o, const json& w) {
  o << "  {\n    fw::WindowConfig w;\n";
  o << "    w.label = " << literal(text(w, "label")) << ";\n";
  if (w.contains("url")) o << "    w.url = " << literal(text(w, "url")) << ";\n";
  if (w.contains("title")) o << "    w.title = " << literal(text(w, "title")) << ";\n";
  const std::pair<const char*, const char*> numbers[] = {{"width", "width"}, {"height", "height"}};
  for (auto [key, field] : numbers)
    if (w.contains(key)) o << "    w." << field << " = " << number(w[key]) << ";\n";
  if (w.contains("minWidth")) o << "    w.min_width = " << number(w["minWidth"]) << ";\n";
  if (w.contains("minHeight")) o << "    w.min_height = " << number(w["minHeight"]) << ";\n";
  const std::pair<const char*, const char*> flags[] = {
      {"center", "center"},         {"visible", "visible"},           {"create", "create"},
      {"resizable", "resizable"},   {"closable", "closable"},         {"decorations", "decorations"},
      {"focus", "focus"},           {"maximized", "maximized"},       {"fullscreen", "fullscreen"},
      {"alwaysOnTop", "always_on_top"}, {"skipTaskbar", "skip_taskbar"},
      {"dragDropEnabled", "drag_drop_enabled"}};
  for (auto [key, field] : flags)
    if (w.contains(key)) o << "    w." << field << " = " << boolean(w[key].get<bool>()) << ";\n";
  for (auto& [key, value] : w.items()) {
    bool known = key == "label" || key == "url" || key == "title" || key == "width" || key == "height" ||
                 key == "minWidth" || key == "minHeight";
    for (auto [k, f] : flags) known = known || key == k;
    if (!known) throw std::runtime_error("unknown window setting \"" + key + "\"");
    (void)value;
  }
  o << "    c.windows.push_back(std::move(w));\n  }\n";
}

void only_keys(const json& j, std::initializer_list<const char*> keys, const std::string& where) {
  if (!j.is_object()) throw std::runtime_error(where + " must be an object");
  for (auto& [key, value] : j.items()) {
    (void)value;
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw std::runtime_error("unknown " + where + " setting \"" + key + "\"");
  }
}

bool flag(const json& j, const char* key) {
  const json& v = need(j, key);
  if (!v.is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
  return v.get<bool>();
}

// The texts of a list as a constant array named `name`; the span's initializer.
std::string text_array(std::ostream& o, const char* name, const json& j, const char* key) {
  const json& list = need(j, key);
  if (!list.is_array()) throw std::runtime_error(std::string("\"") + key + "\" must be a list of strings");
  if (list.empty()) return "{}";
  o << "constexpr std::string_view " << name << "[] = {";
  bool first = true;
  for (const json& item : list) {
    if (!item.is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a list of strings");
    o << (first ? "" : ", ") << literal(item.get<std::string>()) << "sv";
    first = false;
  }
  o << "};\n";
  return name;
}

// The installer settings as constants at namespace scope, kBundle last.
void emit_bundle(std::ostream& o, const json& b) {
  only_keys(b, {"targets", "icon", "externalBin", "windows"}, "bundle");
  const json& windows = need(b, "windows");
  only_keys(windows, {"webviewInstallMode", "allowDowngrades"}, "bundle windows");
  const json& webview = need(windows, "webviewInstallMode");
  only_keys(webview, {"type", "silent"}, "bundle webviewInstallMode");

  const std::string icons = text_array(o, "kBundleIcons", b, "icon");
  const std::string binaries = text_array(o, "kBundleExternalBinaries", b, "externalBin");
  o << "constexpr fw::BundleConfig kBundle{\n";
  o << "    .targets = " << literal(text(b, "targets")) << "sv,\n";
  o << "    .icons = " << icons << ",\n";
  o << "    .external_binaries = " << binaries << ",\n";
  o << "    .windows = {.webview_install_mode = " << literal(text(webview, "type")) << "sv,\n";
  o << "                .webview_install_silent = " << boolean(flag(webview, "silent")) << ",\n";
  o << "                .allow_downgrades = " << boolean(flag(windows, "allowDowngrades")) << "},\n";
  o << "};\n";
}

}  // namespace

std::string context_source(const json& cfg, const json& bundle) {
  std::ostringstream o;
  const json& app = need(cfg, "app");
  const json& security = need(app, "security");
  const json& pkg = need(cfg, "package");
  const json& build = need(cfg, "build");

  o << "// Generated by tools/context/gen_context from config/app.json and config/bundle.json. Do not edit.\n";
  o << "#include \"lib/app_context.hpp\"\n\n";
  o << "#include \"core/fatal.hpp\"\n";
  o << "#include \"core/origin.hpp\"\n";
  o << "#include \"core/global_scripts.hpp\"\n";
  o << "#include \"config/generated_images.hpp\"\n";
  o << "#include \"config/access_list.hpp\"\n\n";
  o << "#include <string_view>\n\n";
  o << "namespace kova_lib {\nnamespace {\n\nusing namespace std::string_view_literals;\n\n";
  emit_bundle(o, bundle);
  o << "\n}  // namespace\n\n";
  o << "fw::Context build_app_context(fw::AssetTable assets) {\n";
  o << "  fw::Context ctx;\n  fw::Config& c = ctx.config;\n";
  o << "  c.product_name = " << literal(text(cfg, "productName")) << ";\n";
  o << "  c.version = " << literal(text(cfg, "version")) << ";\n";
  o << "  c.identifier = " << literal(text(cfg, "identifier")) << ";\n";
  for (const json& w : need(app, "windows")) emit_window(o, w);
  o << "  c.security.csp = " << literal(text(security, "csp")) << ";\n";
  o << "  c.with_global_api = " << boolean(app.value("withGlobalApi", false)) << ";\n";
  if (app.contains("trayIcon")) {
    const json& t = app["trayIcon"];
    o << "  {\n    fw::TrayConfig t;\n";
    if (t.contains("id")) o << "    t.id = " << literal(text(t, "id")) << ";\n";
    if (t.contains("title")) o << "    t.title = " << literal(text(t, "title")) << ";\n";
    if (t.contains("tooltip")) o << "    t.tooltip = " << literal(text(t, "tooltip")) << ";\n";
    o << "    t.icon_as_template = " << boolean(t.value("iconAsTemplate", false)) << ";\n";
    o << "    t.menu_on_left_click = " << boolean(t.value("menuOnLeftClick", true)) << ";\n";
    o << "    c.tray = std::move(t);\n  }\n";
  }
  o << "  c.plugins = fw::Json::parse(" << literal(cfg.value("plugins", json::object()).dump()) << ");\n";
  o << "  c.build.dev_url = " << literal(text(build, "devUrl")) << ";\n";
  o << "  c.build.frontend_dist = " << literal(text(build, "frontendDist")) << ";\n";
  o << "  if (!fw::is_absolute_http_url(c.build.dev_url)) fw::fatal(\"invalid development URL: \" + c.build.dev_url);\n";
  o << "  c.bundle = kBundle;\n\n";

  o << "  ctx.assets = std::make_unique<fw::EmbeddedAssets>(assets);\n";
  o << "  ctx.default_window_icon = kova_config::window_icon();\n";
  o << "  ctx.package.name = " << literal(text(pkg, "name")) << ";\n";
  o << "  auto version = fw::parse_semver(c.version);\n";
  o << "  if (!version) fw::fatal(version.error().message);\n";
  o << "  ctx.package.version = std::move(*version);\n";
  o << "  ctx.package.authors = " << literal(text(pkg, "authors")) << ";\n";
  o << "  ctx.package.description = " << literal(text(pkg, "description")) << ";\n";
  o << "  ctx.package.crate_name = " << literal(text(pkg, "packageName")) << ";\n";
  o << "  ctx.authority = fw::acl::Authority(kova_config::resolved_access(), kova_config::permission_catalogue());\n";
  o << "  if (c.with_global_api) {\n";
  o << "    auto scripts = fw::global_api_scripts();\n";
  o << "    ctx.init_scripts.assign(scripts.begin(), scripts.end());\n  }\n";
  o << "  ctx.tray_icon = kova_config::tray_image();\n";
  o << "  return ctx;\n}\n\n}  // namespace kova_lib\n";
  return o.str();
}

}  // namespace kova_context_gen
