// The command channel from the page's side: each input line is one text as
// the bridge posts it ({"id", "cmd", "args" | "bytes"}), taken the way the GTK
// window hands it over and routed through the real access list, the file
// plugin and the dialog plugin (its chooser picks fixed places outside home).
// The line "remote" makes the following texts come from a page of another
// origin, "reload" ends the page (its open files close).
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
#include "support/fake_backend.hpp"

namespace {

using fuzz::finding;
using fuzz::ScratchTree;
using fw::Json;

constexpr const char* kOwnPage = "app://localhost/index.html";
constexpr const char* kOtherPage = "https://evil.example/index.html";

// A fresh application for each input, on a fake platform whose choosers pick
// fixed places outside home at once, so no state of one input reaches the next.
fw::App make_app(const ScratchTree& t, const std::shared_ptr<kova_test::FakePlatform>& platform) {
  static const fw::acl::Resolved access = kova_config::resolved_access();
  platform->answer_dialogs = [&t](const fw::FileDialogRequest& request, const fw::FileDialogDone& done) {
    if (request.kind == fw::ChooserKind::OpenFolders) done(std::vector<std::string>{t.granted_dir});
    else if (request.title == "cancel") done(std::nullopt);
    else done(std::vector<std::string>{t.picked});
  };
  fw::Context context;
  context.config.windows.push_back(fw::WindowConfig{});
  context.authority = fw::acl::Authority(access);
  auto builder = fw::Builder::default_builder();
  builder.plugin(fw::fs::fs_plugin());
  builder.plugin(fw::dialog::dialog_plugin());
  builder.invoke_handler([](const fw::AppHandle&, fw::Invoke& call) {
    if (call.command != "app_version") return false;
    call.resolver.resolve("2.0.0");
    return true;
  });
  auto app = builder.build(std::move(context), kova_test::fake_backend(platform));
  if (!app) finding("the application was not built: " + app.error().message);
  return std::move(*app);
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
void check_tree(const ScratchTree& t, Baseline& before, const fw::AppHandle& app) {
  if (!before.watch.changed()) return;
  auto* granted = app.plugin_state().try_get<fw::GrantedPaths>();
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
  auto platform = std::make_shared<kova_test::FakePlatform>();
  fw::App app = make_app(t, platform);
  const std::string input = t.expand(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<Replies>> sent;
  platform->in_loop = [&] {
    const char* page = kOwnPage;
    for (std::size_t start = 0; start <= input.size();) {
      std::size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      std::string_view line(input.data() + start, end - start);
      start = end + 1;
      if (line == "remote") {
        page = kOtherPage;
        continue;
      }
      if (line == "reload") {
        platform->host.on_page_ended("main");
        continue;
      }
      auto replies = std::make_shared<Replies>();
      replies->text = line;
      sent.push_back(replies);
      // Weak, so a reply that comes after the run (it must not) is no use after free.
      std::weak_ptr<Replies> weak = replies;
      platform->post_message("main", page, line, [weak](fw::ChannelReply reply) {
        if (auto r = weak.lock()) {
          ++r->count;
          check_reply(*r, reply);
        }
      });
      // Nothing here answers later: the chooser answers at once.
      if (replies->count != 1)
        finding("a text got " + std::to_string(replies->count) + " answers: " + replies->text);
    }
  };
  app.run_to_end(nullptr);
  check_tree(t, before, app.handle());
  for (const auto& r : sent)
    if (r->count != 1) finding("a text was answered again after its call: " + r->text);
  return 0;
}
