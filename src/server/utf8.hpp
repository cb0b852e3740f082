// UTF-8 checks and lossy decoding for text that comes from outside.
#pragma once

#include <string>
#include <string_view>

namespace kova_lib::server {

bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` to `out` as UTF-8, with one U+FFFD for each maximal part
// that is not valid UTF-8 (the Unicode Standard's recommended practice).
void append_utf8_lossy(std::string& out, std::string_view bytes);

}  // namespace kova_lib::server
