// Label lookup and encoding names, over the tables generated from the
// standard's encodings.json.
#include <algorithm>
#include <array>

#include "encoding/ascii.hpp"
#include "encoding/decoder.hpp"
#include "encoding/index_tables.hpp"

namespace fw::encoding {

std::optional<Encoding> get_encoding(std::string_view label) {
  label = ascii::trim(label);

  std::array<char, 32> folded{};
  if (label.empty() || label.size() > tables::kLongestLabel || label.size() > folded.size()) {
    return std::nullopt;
  }
  // Only A-Z fold: no other character may turn into a label's letter.
  for (std::size_t i = 0; i < label.size(); ++i) folded[i] = ascii::lower(label[i]);
  const std::string_view key(folded.data(), label.size());
  const auto& labels = tables::kLabels;
  const auto it = std::lower_bound(labels.begin(), labels.end(), key,
                                   [](const tables::LabelEntry& entry, std::string_view k) { return entry.label < k; });
  if (it == labels.end() || it->label != key) return std::nullopt;
  return it->encoding;
}

std::string_view encoding_name(Encoding encoding) {
  const auto ordinal = static_cast<std::size_t>(encoding);
  return ordinal < kEncodingCount ? tables::kEncodingNames[ordinal] : std::string_view{};
}

}  // namespace fw::encoding
