// The platform as the core's tests see it: a backend that records what the
// core asks of it, and lets a test do what a user, the desktop or a page would
// do while the event loop runs.
//
//   auto platform = std::make_shared<kova_test::FakePlatform>();
//   auto app = builder.build(std::move(context), kova_test::fake_backend(platform));
//   platform->in_loop = [&] { ... };   // runs once the windows exist
//   app->run_to_end(callback);
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/backend.hpp"

namespace kova_test {

struct FakePlatform {
  // What reached the platform, in order: "show main", "maximize main",
  // "focus main", "quit_loop", "shutdown".
  std::vector<std::string> calls;
  std::vector<std::string> windows;  // labels of the windows made, in order
  fw::WebviewHost host;              // as the core handed it with the windows

  std::optional<fw::TraySpec> tray;
  fw::TrayCallbacks tray_callbacks;
  std::optional<fw::Error> tray_error;  // set: creating the icon fails so

  std::vector<std::string> opened_urls;
  std::optional<fw::Error> open_error;  // set: opening fails so

  std::vector<fw::FileDialogRequest> dialogs;
  std::vector<fw::FileDialogDone> pending_dialogs;  // unanswered, in order
  // Set: answers every chooser at once instead of leaving it pending.
  std::function<void(const fw::FileDialogRequest&, const fw::FileDialogDone&)> answer_dialogs;

  std::function<void()> in_loop;  // what happens while the loop runs
  bool loop_ended = false;        // set: posting fails, as after the loop's end
  int posts = 0;

  // Main thread, inside the loop: runs what was posted, in order, until
  // nothing is left or the loop was asked to end.
  void drain() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex);
        if (quit || queue.empty()) return;
        task = std::move(queue.front());
        queue.pop_front();
      }
      task();
    }
  }

  // A text the page at `page_uri` in window `label` posts on the command channel.
  void post_message(const std::string& label, std::string_view page_uri, std::string_view text,
                    std::function<void(fw::ChannelReply)> reply) {
    host.on_message(label, page_uri, text, std::move(reply));
  }

  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  bool quit = false;
};

class FakeWindow final : public fw::WindowBackend {
 public:
  FakeWindow(std::shared_ptr<FakePlatform> platform, std::string label)
      : platform_(std::move(platform)), label_(std::move(label)) {}
  void show() override { platform_->calls.push_back("show " + label_); }
  void maximize() override { platform_->calls.push_back("maximize " + label_); }
  void set_focus() override { platform_->calls.push_back("focus " + label_); }

 private:
  std::shared_ptr<FakePlatform> platform_;
  std::string label_;
};

class FakeBackend final : public fw::Backend {
 public:
  explicit FakeBackend(std::shared_ptr<FakePlatform> platform) : p_(std::move(platform)) {}

  fw::Result<void> init(const fw::Context&) override { return {}; }

  fw::Result<std::unique_ptr<fw::WindowBackend>> create_window(const fw::WindowConfig& config,
                                                               const fw::WebviewHost& host) override {
    p_->windows.push_back(config.label);
    p_->host = host;
    return std::unique_ptr<fw::WindowBackend>(std::make_unique<FakeWindow>(p_, config.label));
  }

  fw::Result<void> create_tray(fw::TraySpec spec, fw::TrayCallbacks callbacks) override {
    if (p_->tray_error) return *p_->tray_error;
    p_->tray = std::move(spec);
    p_->tray_callbacks = std::move(callbacks);
    return {};
  }

  void show_file_dialog(const fw::FileDialogRequest& request, fw::FileDialogDone done) override {
    p_->dialogs.push_back(request);
    if (p_->answer_dialogs) p_->answer_dialogs(request, done);
    else p_->pending_dialogs.push_back(std::move(done));
  }

  fw::Result<void> open_url(const std::string& url) override {
    p_->opened_urls.push_back(url);
    if (p_->open_error) return *p_->open_error;
    return {};
  }

  bool post(std::function<void()> task) override {
    std::lock_guard lock(p_->mutex);
    ++p_->posts;
    if (p_->loop_ended || p_->quit) return false;
    p_->queue.push_back(std::move(task));
    return true;
  }

  void run_loop(std::function<void()> on_started) override {
    on_started();
    p_->drain();
    if (p_->in_loop) p_->in_loop();
    p_->drain();
    std::lock_guard lock(p_->mutex);
    p_->loop_ended = true;
  }

  void quit_loop() override {
    p_->calls.push_back("quit_loop");
    std::lock_guard lock(p_->mutex);
    p_->quit = true;
  }

  void shutdown() override { p_->calls.push_back("shutdown"); }

 private:
  std::shared_ptr<FakePlatform> p_;
};

inline std::unique_ptr<fw::Backend> fake_backend(std::shared_ptr<FakePlatform> platform) {
  return std::make_unique<FakeBackend>(std::move(platform));
}

}  // namespace kova_test
