// "Parse a MIME type" and its serializer from the WHATWG MIME Sniffing
// Standard, used to find the charset of an answer's Content-Type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kova_lib::proxy {

struct MediaType {
  std::string type;     // lower case
  std::string subtype;  // lower case
  // Names in lower case; the first occurrence of a name wins.
  std::vector<std::pair<std::string, std::string>> parameters;

  std::optional<std::string_view> parameter(std::string_view name) const;
};

// `input` is UTF-8 (malformed bytes count as U+FFFD). Nullopt for failure.
std::optional<MediaType> parse_media_type(std::string_view input);

std::string serialize_media_type(const MediaType& media_type);

}  // namespace kova_lib::proxy
