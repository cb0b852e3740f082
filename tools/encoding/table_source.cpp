/*
 * Reads the Encoding Standard's encodings.json and indexes.json into a TableSource and checks
 * every value the tables will hold. read_table_source walks the groups in order. For each encoding
 * it derives an enumerator with enumerator_name and checks the labels against every earlier label.
 * For encodings under the single-byte heading it also loads a 128-entry index. It then loads five
 * multi-byte indexes and the gb18030 ranges, and the first failure is returned as the error.
 */
#include "table_source.hpp"

#include <map>
#include <set>

#include "encoding/ascii.hpp"

namespace kova_encoding_tablegen {

namespace {

// Groups are matched to this heading by exact text, so a group under any other heading gets no
// single_byte table.
constexpr std::string_view kSingleByteHeading = "Legacy single-byte encodings";

// Encodings that borrow another one's index; every other single-byte encoding
// uses the index named by its lower-cased name.
const std::map<std::string, std::string, std::less<>> kSharedIndexes = {
    {"ISO-8859-8-I", "iso-8859-8"},
};

using fw::ascii::is_alpha;
using fw::ascii::is_digit;

// A label must be non-empty, and each byte must lie in 0x21 to 0x7E and not be upper case:
// "latin1" passes, while "Latin1", "latin 1" and any non-ASCII byte fail.
bool is_valid_label(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || fw::ascii::is_upper(c)) return false;
  }
  return true;
}

// A null entry becomes 0, the "no code point" marker, so a literal 0 in the data is rejected to
// keep that marker unambiguous. Any other entry must be a non-negative integer up to
// largest_code_point and outside the surrogates D800 to DFFF.
fw::Result<IndexTable> read_index(const nlohmann::json& indexes, const std::string& name,
                                  std::uint32_t largest_code_point) {
  const auto it = indexes.find(name);
  if (it == indexes.end() || !it->is_array()) {
    return fw::make_error("indexes.json has no index \"" + name + "\"");
  }
  IndexTable table;
  table.reserve(it->size());
  for (const auto& entry : *it) {
    if (entry.is_null()) {
      table.push_back(0);
      continue;
    }
    // The signed test comes before reading as unsigned, so a negative entry gets this message and
    // is not converted to a huge unsigned value.
    if (!entry.is_number_integer() || entry.get<std::int64_t>() < 0) {
      return fw::make_error("index \"" + name + "\" holds an entry that is not a code point");
    }
    const auto code_point = entry.get<std::uint64_t>();
    if (code_point == 0 || code_point > largest_code_point ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return fw::make_error("index \"" + name + "\" holds code point " + std::to_string(code_point) +
                            ", which its table cannot hold");
    }
    table.push_back(static_cast<std::uint32_t>(code_point));
  }
  return table;
}

// The ranges must be a non-empty list of [pointer, code point] pairs, with pointers strictly
// ascending from 0.
fw::Result<std::vector<Gb18030Range>> read_gb18030_ranges(const nlohmann::json& indexes) {
  const auto it = indexes.find("gb18030-ranges");
  if (it == indexes.end() || !it->is_array() || it->empty()) {
    return fw::make_error("indexes.json has no index \"gb18030-ranges\"");
  }
  std::vector<Gb18030Range> ranges;
  for (const auto& entry : *it) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() ||
        !entry[1].is_number_integer() || entry[0].get<std::int64_t>() < 0 || entry[1].get<std::int64_t>() < 0) {
      return fw::make_error("index \"gb18030-ranges\" holds an entry that is not [pointer, code point]");
    }
    const auto pointer = entry[0].get<std::uint64_t>();
    const auto code_point = entry[1].get<std::uint64_t>();
    if (pointer > 0xFFFFFFFF || code_point > 0x10FFFF) {
      return fw::make_error("index \"gb18030-ranges\" holds an entry out of range");
    }
    // A repeated pointer also fails: 0, 36, 38 passes, but 0, 36, 36 does not.
    if (!ranges.empty() && pointer <= ranges.back().pointer) {
      return fw::make_error("index \"gb18030-ranges\" is not in ascending pointer order");
    }
    ranges.push_back({static_cast<std::uint32_t>(pointer), static_cast<std::uint32_t>(code_point)});
  }
  // front() is safe here because an empty list was already rejected above.
  if (ranges.front().pointer != 0) {
    return fw::make_error("index \"gb18030-ranges\" does not start at pointer 0");
  }
  return ranges;
}

}  // namespace

// Words break at each character that is neither an ASCII letter nor a digit, and where a letter
// follows a digit, but not where a digit follows a letter. "ISO2022" stays one word and becomes
// "Iso2022". A name with no letters or digits gives "", which the caller rejects.
std::string enumerator_name(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (char c : name) {
    if (!is_digit(c) && !is_alpha(c)) {
      end_word();
      continue;
    }
    // A letter after digits starts a new word: "16BE" is "16" and "BE".
    if (is_alpha(c) && !word.empty() && is_digit(word.back())) end_word();
    word.push_back(c);
  }
  end_word();

  std::string out;
  for (const auto& w : words) {
    // Two numbers in a row keep a separator: "8859" "2" -> "8859_2".
    if (!out.empty() && is_digit(out.back()) && is_digit(w.front())) out.push_back('_');
    out.push_back(fw::ascii::upper(w.front()));
    out += fw::ascii::lowered(std::string_view(w).substr(1));
  }
  return out;
}

fw::Result<TableSource> read_table_source(const nlohmann::json& encodings,
                                          const nlohmann::json& indexes) {
  if (!encodings.is_array()) return fw::make_error("encodings.json is not a list of groups");
  if (!indexes.is_object()) return fw::make_error("indexes.json is not an object");

  TableSource source;
  // Both sets span every group, so a label or enumerator repeated anywhere in the file is an
  // error. This includes two names that collapse alike, such as "UTF-16BE" and "utf16be".
  std::set<std::string> labels_seen;
  std::set<std::string> enumerators_seen;
  for (const auto& group : encodings) {
    if (!group.is_object() || !group.contains("heading") || !group["heading"].is_string() ||
        !group.contains("encodings") || !group["encodings"].is_array()) {
      return fw::make_error("encodings.json holds a group without heading and encodings");
    }
    const bool single_byte = group["heading"].get<std::string>() == kSingleByteHeading;
    for (const auto& item : group["encodings"]) {
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
          !item.contains("labels") || !item["labels"].is_array() || item["labels"].empty()) {
        return fw::make_error("encodings.json holds an encoding without name and labels");
      }
      EncodingInfo info;
      info.name = item["name"].get<std::string>();
      info.enumerator = enumerator_name(info.name);
      if (info.enumerator.empty() || !enumerators_seen.insert(info.enumerator).second) {
        return fw::make_error("encoding \"" + info.name + "\" has no distinct enumerator name");
      }
      for (const auto& label : item["labels"]) {
        if (!label.is_string() || !is_valid_label(label.get<std::string>())) {
          return fw::make_error("encoding \"" + info.name + "\" has a label that is not lower-case ASCII");
        }
        if (!labels_seen.insert(label.get<std::string>()).second) {
          return fw::make_error("label \"" + label.get<std::string>() + "\" is listed twice");
        }
        info.labels.push_back(label.get<std::string>());
      }
      if (single_byte) {
        const auto shared = kSharedIndexes.find(info.name);
        // The index name is normally the lower-cased encoding name. kSharedIndexes overrides it,
        // so "ISO-8859-8-I" reads "iso-8859-8".
        const std::string index_name = shared != kSharedIndexes.end() ? shared->second : fw::ascii::lowered(info.name);
        auto table = read_index(indexes, index_name, 0xFFFF);
        if (!table) return table.take_error();
        // 128 entries, one for each byte from 0x80 to 0xFF.
        if (table->size() != 128) {
          return fw::make_error("index \"" + index_name + "\" does not have 128 entries");
        }
        info.single_byte = std::move(*table);
      }
      source.encodings.push_back(std::move(info));
    }
  }
  if (source.encodings.empty()) return fw::make_error("encodings.json lists no encoding");

  // Each entry pairs an index name with the field it fills and its largest allowed code point;
  // only big5 may go beyond 0xFFFF.
  struct Wanted {
    const char* name;
    IndexTable* table;
    std::uint32_t largest;
  };
  for (const Wanted& wanted : {Wanted{"big5", &source.big5, 0x10FFFF},
                               Wanted{"euc-kr", &source.euc_kr, 0xFFFF},
                               Wanted{"gb18030", &source.gb18030, 0xFFFF},
                               Wanted{"jis0208", &source.jis0208, 0xFFFF},
                               Wanted{"jis0212", &source.jis0212, 0xFFFF}}) {
    auto table = read_index(indexes, wanted.name, wanted.largest);
    if (!table) return table.take_error();
    *wanted.table = std::move(*table);
  }
  // The ranges are read last, so a fault in an earlier index is the one reported when both are
  // broken.
  auto ranges = read_gb18030_ranges(indexes);
  if (!ranges) return ranges.take_error();
  source.gb18030_ranges = std::move(*ranges);
  return source;
}

}  // namespace kova_encoding_tablegen
