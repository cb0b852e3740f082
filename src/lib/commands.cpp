/*
 * Routes the application's invoke calls by name, through a fixed three-entry table, to handlers
 * that settle each call through its resolver. open_url and app_version resolve at once.
 * proxy_request moves the whole call to the proxy, which takes over resolving it.
 */
#include "lib/commands.hpp"

#include <array>

#include "proxy/command.hpp"

namespace kova_lib {
namespace {

enum class Command { OpenUrl, AppVersion, ProxyRequest };

struct Entry {
  std::string_view name;
  Command command;
};

constexpr std::array<Entry, 3> kCommands = {{
    {"open_url", Command::OpenUrl},
    {"app_version", Command::AppVersion},
    {"proxy_request", Command::ProxyRequest},
}};

// Length first, then the bytes: no trimming, case folding or aliases.
const Entry* find_command(std::string_view name) {
  // A linear scan of three entries; the size test is a cheap first check before the byte
  // comparison.
  for (const Entry& e : kCommands)
    if (e.name.size() == name.size() && e.name == name) return &e;
  return nullptr;
}

}  // namespace

bool dispatch_command(const fw::AppHandle& app, fw::Invoke& call) {
  const Entry* entry = find_command(call.command);
  if (!entry) return false;
  switch (entry->command) {
    case Command::OpenUrl: {
      auto url = fw::read_string_arg(call, "url");
      if (!url) {
        // When the url argument cannot be read, the call is rejected with that error's message and
        // nothing is opened.
        call.resolver.reject(url.error().message);
        break;
      }
      open_url(app, *url);
      call.resolver.resolve(nullptr);
      break;
    }
    case Command::AppVersion:
      call.resolver.resolve(app_version());
      break;
    case Command::ProxyRequest:
      // The call is moved away here, so nothing after this case touches it; dispatch still returns
      // true.
      proxy::start_proxy_request(std::move(call));
      break;
  }
  return true;
}

void open_url(const fw::AppHandle& app, const std::string& url) { (void)app.open_url(url); }

std::string app_version() { return std::string(kAppVersion); }

}  // namespace kova_lib
