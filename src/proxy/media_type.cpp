/*
 * Parses a Content-Type value into a lower-cased type, subtype and parameter list, and writes one
 * back. The input is decoded to code points and Scanner walks them with one position; the whole
 * value fails only when the type or subtype is bad, while a malformed parameter is skipped and the
 * scan goes on at the next semicolon. The first valid occurrence of a parameter name is the one
 * kept.
 */
#include "proxy/media_type.hpp"

#include "encoding/ascii.hpp"
#include "encoding/utf8.hpp"
#include "proxy/http_method.hpp"

namespace kova_lib::proxy {
namespace {

// The parser works on code points: a parameter value may hold U+0080..U+00FF
// but nothing above, which a byte-wise reading of UTF-8 could not tell apart.
using fw::encoding::utf8_code_points;
using fw::encoding::utf8_from_code_points;

// The ASCII classes, for code points: nothing above U+007F belongs to them.
bool is_http_whitespace(char32_t c) { return c < 0x80 && fw::ascii::is_http_whitespace(static_cast<char>(c)); }

bool is_token_code_point(char32_t c) { return c < 0x80 && is_token_char(static_cast<char>(c)); }

bool is_quoted_string_code_point(char32_t c) {
  return c == '\t' || (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFF);
}

bool all_of(std::u32string_view text, bool (*predicate)(char32_t)) {
  for (char32_t c : text) {
    if (!predicate(c)) return false;
  }
  return true;
}

std::u32string_view trim_trailing_whitespace(std::u32string_view text) {
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

std::string ascii_lowered(std::u32string_view text) { return fw::ascii::lowered(utf8_from_code_points(text)); }

class Scanner {
 public:
  explicit Scanner(std::u32string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  // Callers test at_end first; peek does no bounds check of its own.
  char32_t peek() const { return text_[pos_]; }
  void advance() { ++pos_; }
  std::u32string_view collect_until(std::u32string_view stops) {
    const std::size_t start = pos_;
    while (!at_end() && stops.find(peek()) == std::u32string_view::npos) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  void skip_whitespace() {
    while (!at_end() && is_http_whitespace(peek())) ++pos_;
  }
  // "Collect an HTTP quoted string" with the value extracted.
  std::u32string collect_quoted_string() {
    std::u32string value;
    advance();  // the opening quotation mark
    for (;;) {
      // Example: the input "a\"b" (quotes included) yields a"b: the escaped quote is copied and
      // the last quote ends the loop.
      value += collect_until(U"\"\\");
      // An unclosed string takes everything up to the end.
      if (at_end()) break;
      const char32_t quote_or_backslash = peek();
      advance();
      if (quote_or_backslash == '\\') {
        // A backslash that is the last character stays a literal backslash.
        if (at_end()) {
          value += U'\\';
          break;
        }
        value += peek();
        advance();
      } else {
        break;
      }
    }
    return value;
  }

 private:
  std::u32string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string_view> MediaType::parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return std::string_view(value);
  }
  return std::nullopt;
}

std::optional<MediaType> parse_media_type(std::string_view input) {
  const std::u32string code_points = utf8_code_points(input);
  std::u32string_view text = code_points;
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  text = trim_trailing_whitespace(text);

  Scanner scan(text);
  const std::u32string_view type = scan.collect_until(U"/");
  // Without a slash there is no media type, even when the text is a valid token.
  if (type.empty() || !all_of(type, is_token_code_point) || scan.at_end()) return std::nullopt;
  scan.advance();
  // Whitespace before the first semicolon is allowed, but "text/ plain" fails, the leading space
  // breaking the token check.
  const std::u32string_view subtype = trim_trailing_whitespace(scan.collect_until(U";"));
  if (subtype.empty() || !all_of(subtype, is_token_code_point)) return std::nullopt;

  MediaType result{ascii_lowered(type), ascii_lowered(subtype), {}};
  while (!scan.at_end()) {
    scan.advance();  // the semicolon
    scan.skip_whitespace();
    const std::u32string_view raw_name = scan.collect_until(U";=");
    // A name with no equals sign, as "charset" in "text/plain;charset;x=1", is dropped and the
    // loop moves past the next semicolon; at the end of the text the loop stops.
    if (!scan.at_end()) {
      if (scan.peek() == ';') continue;
      scan.advance();  // the equals sign
    }
    if (scan.at_end()) break;
    std::u32string value;
    if (scan.peek() == '"') {
      value = scan.collect_quoted_string();
      // Anything after the closing quote up to the next semicolon is thrown away: charset="utf-8"x
      // gives utf-8.
      scan.collect_until(U";");
    } else {
      value = std::u32string(trim_trailing_whitespace(scan.collect_until(U";")));
      // An empty unquoted value drops the parameter, while an empty quoted "" is kept.
      if (value.empty()) continue;
    }
    if (raw_name.empty() || !all_of(raw_name, is_token_code_point) ||
        !all_of(value, is_quoted_string_code_point)) {
      continue;
    }
    std::string name = ascii_lowered(raw_name);
    // Invalid earlier occurrences were skipped above, so a later repeat of a valid name is
    // ignored.
    if (result.parameter(name)) continue;
    result.parameters.emplace_back(std::move(name), utf8_from_code_points(value));
  }
  return result;
}

std::string serialize_media_type(const MediaType& media_type) {
  std::string out = media_type.type + "/" + media_type.subtype;
  for (const auto& [name, value] : media_type.parameters) {
    out += ";" + name + "=";
    const std::u32string code_points = utf8_code_points(value);
    // A non-empty all-token value goes bare; any other, the empty value included, is quoted with
    // quote and backslash escaped, so a b becomes "a b".
    if (!code_points.empty() && all_of(code_points, is_token_code_point)) {
      out += value;
      continue;
    }
    out += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace kova_lib::proxy
