#include "proxy/media_type.hpp"

namespace kova_lib::proxy {
namespace {

// The parser works on code points: a parameter value may hold U+0080..U+00FF
// but nothing above, which a byte-wise reading of UTF-8 could not tell apart.
std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t k = 1;
    while (length > 0 && k < length && i + k < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) break;
      cp = (cp << 6) | (next & 0x3F);
      ++k;
    }
    if (length > 0 && k == length) {
      out += cp;
      i += length;
    } else {
      out += U'\uFFFD';
      i += k;
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) append_utf8(out, cp);
  return out;
}

bool is_http_whitespace(char32_t c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

bool is_token_code_point(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c < 0x80 && std::u32string_view(U"!#$%&'*+-.^_`|~").find(c) != std::u32string_view::npos;
}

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

std::string ascii_lower(std::u32string_view text) {
  std::string out = to_utf8(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

class Scanner {
 public:
  explicit Scanner(std::u32string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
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
      value += collect_until(U"\"\\");
      if (at_end()) break;
      const char32_t quote_or_backslash = peek();
      advance();
      if (quote_or_backslash == '\\') {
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
  const std::u32string code_points = to_code_points(input);
  std::u32string_view text = code_points;
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  text = trim_trailing_whitespace(text);

  Scanner scan(text);
  const std::u32string_view type = scan.collect_until(U"/");
  if (type.empty() || !all_of(type, is_token_code_point) || scan.at_end()) return std::nullopt;
  scan.advance();
  const std::u32string_view subtype = trim_trailing_whitespace(scan.collect_until(U";"));
  if (subtype.empty() || !all_of(subtype, is_token_code_point)) return std::nullopt;

  MediaType result{ascii_lower(type), ascii_lower(subtype), {}};
  while (!scan.at_end()) {
    scan.advance();  // the semicolon
    scan.skip_whitespace();
    const std::u32string_view raw_name = scan.collect_until(U";=");
    if (!scan.at_end()) {
      if (scan.peek() == ';') continue;
      scan.advance();  // the equals sign
    }
    if (scan.at_end()) break;
    std::u32string value;
    if (scan.peek() == '"') {
      value = scan.collect_quoted_string();
      scan.collect_until(U";");
    } else {
      value = std::u32string(trim_trailing_whitespace(scan.collect_until(U";")));
      if (value.empty()) continue;
    }
    if (raw_name.empty() || !all_of(raw_name, is_token_code_point) ||
        !all_of(value, is_quoted_string_code_point)) {
      continue;
    }
    std::string name = ascii_lower(raw_name);
    if (result.parameter(name)) continue;
    result.parameters.emplace_back(std::move(name), to_utf8(value));
  }
  return result;
}

std::string serialize_media_type(const MediaType& media_type) {
  std::string out = media_type.type + "/" + media_type.subtype;
  for (const auto& [name, value] : media_type.parameters) {
    out += ";" + name + "=";
    const std::u32string code_points = to_code_points(value);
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
