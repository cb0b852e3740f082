/*
 * Compiles a path pattern into lists of tokens, one list per component, and matches absolute paths
 * against it. parse expands a leading $HOME into literal text from the placeholders, splits at
 * slashes and turns each component into Literal, Star (*) and AnyChar (?) tokens, or into a
 * globstar when it is exactly "**". matches splits the path the same way and pairs components with
 * parts, letting a globstar swallow any number of parts by backtracking; component_matches matches
 * the tokens within one part.
 */
#include "plugins/fs/path_pattern.hpp"

#include <cstddef>

namespace fw::fs {
namespace {

constexpr std::string_view kHome = "$HOME";

std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    if (end > i) out.push_back(path.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace

std::optional<PathPattern> PathPattern::parse(std::string_view text, const Placeholders& placeholders) {
  // Literal runs come from the placeholder, pattern characters only from the
  // text itself: a home folder named "a*b" stays literal.
  struct Piece {
    std::string text;
    bool literal;
  };
  std::vector<Piece> pieces;
  // $HOME counts only as the whole first component, as in "$HOME" or "$HOME/x", not "$HOMEX".
  if (text.substr(0, kHome.size()) == kHome &&
      (text.size() == kHome.size() || text[kHome.size()] == '/')) {
    // An empty or relative home makes the pattern invalid.
    if (placeholders.home.empty() || placeholders.home.front() != '/') return std::nullopt;
    pieces.push_back({placeholders.home, true});
    text.remove_prefix(kHome.size());
  } else if (!text.empty() && text.front() == '$') {
    return std::nullopt;  // a placeholder this program does not know
  }
  pieces.push_back({std::string(text), false});
  // The pattern must be absolute once expanded: "a/b" and "" both fail.
  if (pieces.front().text.empty() || pieces.front().text.front() != '/') return std::nullopt;

  PathPattern pattern;
  Component current;
  std::string raw;  // the component as written, literal characters masked
  auto finish = [&]() -> bool {
    if (raw.empty()) return true;
    // "." or ".." anywhere rejects the pattern; an empty component from "//" is skipped.
    if (raw == "." || raw == "..") return false;
    // Only a whole "**" component is a globstar; "a**" is a literal followed by two stars.
    if (raw == "**") current = Component{true, {}};
    pattern.components_.push_back(std::move(current));
    current = Component{};
    raw.clear();
    return true;
  };
  auto add_literal = [&](char c) {
    if (current.tokens.empty() || current.tokens.back().kind != Token::Literal)
      current.tokens.push_back({Token::Literal, {}});
    current.tokens.back().text += c;
  };
  for (const Piece& piece : pieces) {
    for (char c : piece.text) {
      if (c == '/') {
        if (!finish()) return std::nullopt;
      } else if (piece.literal) {
        raw += '\x01';  // never "**", "." or ".." by accident
        add_literal(c);
      } else {
        raw += c;
        if (c == '*') {
          current.tokens.push_back({Token::Star, {}});
        } else if (c == '?') {
          current.tokens.push_back({Token::AnyChar, {}});
        } else {
          add_literal(c);
        }
      }
    }
  }
  if (!finish()) return std::nullopt;
  return pattern;
}

namespace {

template <class Token>
bool component_matches(const std::vector<Token>& tokens, std::size_t t, std::string_view s) {
  // Tokens are few; plain recursion over stars is enough.
  while (t < tokens.size()) {
    const Token& token = tokens[t];
    if (token.kind == Token::Literal) {
      // The literal must begin what is left of the part.
      if (s.substr(0, token.text.size()) != token.text) return false;
      s.remove_prefix(token.text.size());
      ++t;
    } else if (token.kind == Token::AnyChar) {
      if (s.empty()) return false;
      s.remove_prefix(1);
      ++t;
    } else {
      while (t < tokens.size() && tokens[t].kind == Token::Star) ++t;
      if (t == tokens.size()) return true;
      // Every split is tried: for "a*c" on "abc", after a the star skips "b" and c matches the
      // last "c".
      for (std::size_t skip = 0; skip <= s.size(); ++skip)
        if (component_matches(tokens, t, s.substr(skip))) return true;
      return false;
    }
  }
  // A component matches only when the whole part is used up.
  return s.empty();
}

}  // namespace

bool PathPattern::matches(std::string_view normalized_path) const {
  // A relative or empty path never matches.
  if (normalized_path.empty() || normalized_path.front() != '/') return false;
  std::vector<std::string_view> parts = split_components(normalized_path);
  // Components against parts with "**" backtracking; `mark` is the last
  // globstar's position, `resume` the part it may swallow next.
  std::size_t c = 0, p = 0;
  std::size_t mark = std::string::npos, resume = 0;
  while (p < parts.size()) {
    if (c < components_.size() && components_[c].globstar) {
      // A globstar first swallows no part.
      mark = c++;
      resume = p;
    } else if (c < components_.size() && component_matches(components_[c].tokens, 0, parts[p])) {
      ++c;
      ++p;
    } else if (mark != std::string::npos) {
      c = mark + 1;
      p = ++resume;
    } else {
      return false;
    }
  }
  while (c < components_.size() && components_[c].globstar) ++c;
  return c == components_.size();
}

}  // namespace fw::fs
