// The application's own commands: open_url, app_version and proxy_request.
#pragma once

#include <string>
#include <string_view>

#include "config/app_version.hpp"
#include "core/app.hpp"

namespace kova_lib {

// config/app.json's version, fixed at build time; not read from the context.
inline constexpr std::string_view kAppVersion = kova_config::kAppVersion;

// Handles a call whose name is one of the three commands, matched whole and
// byte for byte; false (call untouched) for any other name.
bool dispatch_command(const fw::AppHandle& app, fw::Invoke& call);

// Hands the address, unchanged and as one argument, to the program the
// desktop registers for it. Every failure is dropped.
void open_url(const fw::AppHandle& app, const std::string& url);

std::string app_version();

}  // namespace kova_lib
