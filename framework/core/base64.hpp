// Standard base64 (RFC 4648, section 4), as the page's bridge sends bytes.
#pragma once

#include <optional>
#include <string_view>

#include "core/ipc.hpp"

namespace fw {

// Nothing when the text is not base64: a character outside the alphabet,
// padding anywhere but at the end, or a length that no encoding has. The
// final padding may be left out.
std::optional<Bytes> decode_base64(std::string_view text);

}  // namespace fw
