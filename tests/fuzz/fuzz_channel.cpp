// The command channel from the page's side: each input line is one text as
// the bridge posts it ({"id", "cmd", "args" | "bytes"}), taken the way the GTK
// window takes it and routed through the real access list, the file plugin
// and the dialog plugin (its chooser picks fixed places outside home). The
// line "remote" makes the following texts come from a page of another origin,
// "reload" ends the page (its open files close).
// Findings: a text that gets no answer or more than one, an answer that is
// not an envelope for the call, anything changed outside the home folder but
// what a chooser granted, a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a call of this input reached a plugin, whose state then goes.
bool plugin_touched = true;

// One application for the whole run; an input that reached a plugin leaves
// fresh plugin state for the next (setting it up is the costly part).
std::shared_ptr<fw::AppInner> make_app(const ScratchTree& t) {
  const fw::acl::Resolved access = kova_config::resolved_access();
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
  for (auto& plugin : inner->plugins) {
    plugin.invoke = [invoke = std::move(plugin.invoke)](const fw::PluginCall& pc, fw::Invoke call) {
      plugin_touched = true;
      invoke(pc, std::move(call));
    };
  }
  return inner;
}

void fresh_plugin_state(const std::shared_ptr<fw::AppInner>& app) {
  if (!plugin_touched) return;
  plugin_touched = false;
  app->plugin_state = fw::StateRegistry{};  // closes what the last input opened
  fw::AppHandle handle(app);
  for (auto& plugin : app->plugins) plugin.setup(handle, Json::object());
}

// The replies one text got, checked when it should have had its one answer.
struct Replies {
  std::string text;
  int count = 0;
};

void check_reply(const Replies& r, const fw::ChannelReply& reply) {
  if (!reply.answered) {
    if (reply.text.empty()) finding("an unreadable text was refused without a reason: " + r.text);
    return;
  }
  Json envelope = Json::parse(reply.text, nullptr, false);
  if (!envelope.is_object() || !envelope.contains("id") || !envelope["id"].is_number_integer() ||
      !envelope.contains("ok") || !envelope["ok"].is_boolean() || !envelope.contains("value"))
    finding("an answer that is not an envelope: " + reply.text + " for " + r.text);
  if (!envelope["ok"].get<bool>() && !envelope["value"].is_string())
    finding("a rejection that is not a text: " + reply.text + " for " + r.text);
}

// The tree as it was before any input, and a watch on it.
struct Baseline {
  explicit Baseline(const ScratchTree& t)
      : outside(fuzz::snapshot(t.outside)), home(fuzz::snapshot(t.home)), watch(t) {
    for (auto& [p, v] : fuzz::snapshot(t.root))
      if (p.find('/', t.root.size() + 1) == std::string::npos) root_top[p] = v;
  }
  std::map<std::string, std::string> outside, home, root_top;
  fuzz::TreeWatch watch;
};

// Every change below the tree that the run did not grant is a finding; the
// tree is put back as it was for the next input.
void check_tree(const ScratchTree& t, Baseline& before, const fw::AppInner& app) {
  if (!before.watch.changed()) return;
  auto* granted = app.plugin_state.try_get<fw::GrantedPaths>();
  bool granted_recursive = granted && granted->covers(t.granted_dir + "/x");
  const auto outside_now = fuzz::snapshot(t.outside);
  for (const auto& [path, value] : outside_now) {
    auto was = before.outside.find(path);
    if (was != before.outside.end() && was->second == value) continue;
    bool allowed = path == t.picked ||
                   (granted_recursive && fw::path_is_within(path, t.granted_dir) && path != t.granted_dir);
    if (!allowed) finding("written outside the scopes: " + path);
  }
  for (const auto& [path, value] : before.outside)
    if (!outside_now.count(path)) finding("removed outside the scopes: " + path);
  for (const auto& [path, value] : fuzz::snapshot(t.root))
    if (path.find('/', t.root.size() + 1) == std::string::npos && !before.root_top.count(path))
      finding("written beside the home folder: " + path);
  fuzz::restore(t.outside, before.outside);
  fuzz::restore(t.home, before.home);
  before.watch.changed();  // the restore's own changes
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const ScratchTree& t = ScratchTree::get();
  static Baseline before(t);
  static const std::shared_ptr<fw::AppInner> app = make_app(t);
  fresh_plugin_state(app);
  const std::string input = t.expand(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<Replies>> sent;
  bool local = true;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string_view line(input.data() + start, end - start);
    start = end + 1;
    if (line == "remote") {
      local = false;
      continue;
    }
    if (line == "reload") {
      app->end_page("main");
      continue;
    }
    auto replies = std::make_shared<Replies>();
    replies->text = line;
    sent.push_back(replies);
    // Weak, so a reply that comes after the run (it must not) is no use after free.
    std::weak_ptr<Replies> weak = replies;
    auto call = fw::open_channel_call(line, "main", [weak](fw::ChannelReply reply) {
      if (auto r = weak.lock()) {
        ++r->count;
        check_reply(*r, reply);
      }
    });
    if (call) app->route(std::move(*call), local);
    // Nothing here answers later: the chooser answers at once.
    if (replies->count != 1)
      finding("a text got " + std::to_string(replies->count) + " answers: " + replies->text);
  }
  check_tree(t, before, *app);
  for (const auto& r : sent)
    if (r->count != 1) finding("a text was answered again after its call: " + r->text);
  return 0;
}
