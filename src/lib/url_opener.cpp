#include "lib/url_opener.hpp"

#include <gio/gio.h>

namespace kova_lib {

fw::Result<void> open_with_default_handler(const std::string& url) {
  // GIO takes a C string, which would end at a NUL: the address is never
  // handed over cut short.
  if (url.find('\0') != std::string::npos) return fw::make_error("the address holds a NUL character");
  // GIO finds the x-scheme-handler entry of the desktop's mimeapps.list and
  // starts its program with the address as a single argv entry.
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  std::string message = error ? error->message : "cannot open the address";
  if (error) g_error_free(error);
  return fw::make_error(std::move(message));
}

}  // namespace kova_lib
