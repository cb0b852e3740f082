// The command channel from the page's side: each input line is one message
// as the bridge posts it ({"id", "cmd", "args" | "bytes"}), decoded the way
// the GTK window decodes it and routed through the real access list, the file
// plugin and the dialog plugin (its chooser picks fixed places outside home).
// Nothing may change outside the home folder but what a chooser granted, and
// nothing may crash.
#include <cstdint>
#include <sstream>
#include <string>

#include "config/access_list.hpp"
#include "core/app.hpp"
#include "core/channel_message.hpp"
#include "core/granted_paths.hpp"
#include "core/path_resolution.hpp"
#include "plugins/dialog/plugin.hpp"
#include "plugins/fs/plugin.hpp"
#include "scratch_tree.hpp"

namespace {

using fuzz::finding;
using fuzz::ScratchTree;
using fw::Json;

// The GTK window's own decoding of a channel message.
std::optional<fw::Invoke> decode(const std::string& text) {
  auto message = fw::parse_channel_message(text);
  if (!message) return std::nullopt;
  fw::InvokeResolver resolver([](bool, std::string) {});
  return fw::Invoke{std::move(message->command), std::move(message->body), std::move(resolver), "main"};
}

std::shared_ptr<fw::AppInner> make_app(const ScratchTree& t) {
  static const fw::acl::Resolved access = kova_config::resolved_access();
  auto inner = std::make_shared<fw::AppInner>();
  inner->context.authority = fw::acl::Authority(access);
  inner->plugins.push_back(fw::fs::fs_plugin());
  inner->plugins.push_back(fw::dialog::dialog_plugin_with(
      [&t](const fw::dialog::FileDialogRequest& request, fw::dialog::FileDialogDone done) {
        if (request.kind == fw::dialog::ChooserKind::OpenFolders) done(std::vector<std::string>{t.granted_dir});
        else if (request.title == "cancel") done(std::nullopt);
        else done(std::vector<std::string>{t.picked});
      }));
  inner->handler = [](fw::Invoke& call) {
    if (call.command != "app_version") return false;
    call.resolver.resolve("2.0.0");
    return true;
  };
  fw::AppHandle handle(inner);
  for (auto& plugin : inner->plugins) plugin.setup(handle, Json::object());
  return inner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const ScratchTree& t = ScratchTree::get();
  static const auto outside_before = fuzz::snapshot(t.outside);
  static const auto home_before = fuzz::snapshot(t.home);
  static const auto root_before = [&] {
    auto all = fuzz::snapshot(t.root);
    std::map<std::string, std::string> top;
    for (auto& [p, v] : all)
      if (p.find('/', t.root.size() + 1) == std::string::npos) top[p] = v;
    return top;
  }();

  auto app = make_app(t);
  std::istringstream lines(t.expand(std::string(reinterpret_cast<const char*>(data), size)));
  std::string line;
  bool local = true;
  while (std::getline(lines, line)) {
    if (line == "remote") {  // the following messages come from a page of another origin
      local = false;
      continue;
    }
    if (auto call = decode(line)) app->route(std::move(*call), local);
  }

  auto* granted = app->plugin_state.try_get<fw::GrantedPaths>();
  bool granted_recursive = granted && granted->covers(t.granted_dir + "/x");
  for (const auto& [path, value] : fuzz::snapshot(t.outside)) {
    auto was = outside_before.find(path);
    if (was != outside_before.end() && was->second == value) continue;
    bool allowed = path == t.picked || (granted_recursive && fw::path_is_within(path, t.granted_dir) && path != t.granted_dir);
    if (!allowed) finding("written outside the scopes: " + path);
  }
  for (const auto& [path, value] : outside_before)
    if (fuzz::snapshot(t.outside).count(path) == 0) finding("removed outside the scopes: " + path);
  for (const auto& [path, value] : fuzz::snapshot(t.root))
    if (path.find('/', t.root.size() + 1) == std::string::npos && !root_before.count(path))
      finding("written beside the home folder: " + path);
  app.reset();
  fuzz::restore(t.outside, outside_before);
  fuzz::restore(t.home, home_before);
  return 0;
}
