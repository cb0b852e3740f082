// The percent-encode sets of the WHATWG URL Standard, applied byte by byte to
// UTF-8 text (every byte above 0x7E is in every set, so a multi-byte code
// point comes out as its UTF-8 bytes, as the standard asks).
#pragma once

#include <string>
#include <string_view>

namespace kova_lib::proxy::url {

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_encode_set(unsigned char byte, EncodeSet set);

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

}  // namespace kova_lib::proxy::url
