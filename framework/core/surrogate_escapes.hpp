// JSON text as the page's JSON.stringify writes it may hold a "\uD800"-style
// escape of a lone surrogate, which names no character. Such a string turns
// into UTF-8 the way the web platform turns it (TextEncoder, fetch): each
// lone surrogate becomes U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// `json_text` with every escape of a lone surrogate written as "\ufffd";
// nothing when it holds none (the common case, so nothing is copied). Escaped
// pairs and everything else stay as written.
std::optional<std::string> replace_lone_surrogate_escapes(std::string_view json_text);

}  // namespace fw
