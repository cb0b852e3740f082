// An answer's body turned into text: the charset of its Content-Type, looked
// up as the WHATWG Encoding Standard does, a byte order mark winning.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kova_lib::proxy {

// The `charset` parameter of `content_type` when the value holds only
// visible ASCII and tabs and parses as a media type; "utf-8" otherwise.
std::string charset_label(std::optional<std::string_view> content_type);

// Decodes `raw` (released before the text is handed back); unknown labels
// mean UTF-8 and malformed bytes become U+FFFD.
std::string decode_body(std::optional<std::string_view> content_type, std::string raw);

}  // namespace kova_lib::proxy
