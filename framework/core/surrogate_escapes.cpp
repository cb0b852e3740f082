#include "core/surrogate_escapes.hpp"

#include "encoding/ascii.hpp"

namespace fw {
namespace {

// The code unit of the "\uXXXX" escape at `at`, or -1 when there is none.
int escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = ascii::hex_value(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> replace_lone_surrogate_escapes(std::string_view text) {
  std::optional<std::string> out;
  std::size_t copied = 0;  // text before this offset is already in `out`
  std::size_t i = text.find('\\');
  while (i != std::string_view::npos && i + 1 < text.size()) {
    int unit = text[i + 1] == 'u' ? escaped_unit(text, i) : -1;
    if (unit < 0) {
      // Any other escape is two characters ("\\" among them); a malformed
      // one is left for the JSON reader to refuse.
      i = text.find('\\', i + 2);
      continue;
    }
    std::size_t next = i + 6;
    if (is_high(unit) && is_low(escaped_unit(text, next))) {
      i = text.find('\\', next + 6);
      continue;
    }
    if (is_high(unit) || is_low(unit)) {
      if (!out) out.emplace().reserve(text.size());
      out->append(text.substr(copied, i - copied));
      out->append("\\ufffd");
      copied = next;
    }
    i = text.find('\\', next);
  }
  if (out) out->append(text.substr(copied));
  return out;
}

}  // namespace fw
