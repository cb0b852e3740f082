// UTF-8 that comes from outside (a child's output, a header, a path), read by
// the UTF-8 decoder: each maximal invalid part becomes one U+FFFD and valid
// text stays as it is, byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace fw::encoding {

bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` to `out`, decoded.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// The scalar values of `bytes`, decoded.
std::u32string utf8_code_points(std::string_view bytes);

// The UTF-8 of scalar values (none of them a surrogate).
std::string utf8_from_code_points(std::u32string_view code_points);

}  // namespace fw::encoding
