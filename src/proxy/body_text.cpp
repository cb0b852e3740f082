/*
 * Turns an answer's Content-Type and raw bytes into text: charset_label screens the header value
 * and takes its charset parameter through parse_media_type, and decode_body maps that label to an
 * encoding, with UTF-8 when the label is unknown, and decodes.
 */
#include "proxy/body_text.hpp"

#include <cstdint>
#include <span>

#include "encoding/decoder.hpp"
#include "proxy/media_type.hpp"

namespace kova_lib::proxy {

std::string charset_label(std::optional<std::string_view> content_type) {
  const std::string fallback = "utf-8";
  if (!content_type) return fallback;
  for (char c : *content_type) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab passes, but any other control byte or any byte at 0x80 or above sends the whole value
    // to the fallback, so such a header is never parsed.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return fallback;
  }
  const auto media_type = parse_media_type(*content_type);
  if (!media_type) return fallback;
  const auto charset = media_type->parameter("charset");
  return charset ? std::string(*charset) : fallback;
}

std::string decode_body(std::optional<std::string_view> content_type, std::string raw) {
  using fw::encoding::Encoding;
  const Encoding encoding = fw::encoding::get_encoding(charset_label(content_type)).value_or(Encoding::Utf8);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
  std::string text = fw::encoding::decode(std::span<const std::uint8_t>(bytes, raw.size()), encoding);
  std::string().swap(raw);  // the raw bytes go before the text travels on
  return text;
}

}  // namespace kova_lib::proxy
