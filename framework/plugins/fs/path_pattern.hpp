// Path patterns of the file plugin's scopes: "$HOME/**" and the like.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::fs {

// What the placeholders of a pattern stand for. An empty value leaves the
// placeholder unknown, and a pattern that uses it matches nothing.
struct Placeholders {
  std::string home;  // $HOME, the user's home folder (normalized, absolute)
};

// A pattern is matched component by component against a normalized absolute
// path: "**" as a whole component matches any number of components (none
// included), "*" any run of characters within one component, "?" one
// character. What a placeholder expands to is taken literally.
class PathPattern {
 public:
  // Nothing when the text is not an absolute pattern once expanded, names an
  // unknown placeholder, or has a "." or ".." component.
  static std::optional<PathPattern> parse(std::string_view text, const Placeholders& placeholders);

  bool matches(std::string_view normalized_path) const;

 private:
  struct Token {
    enum Kind { Literal, Star, AnyChar } kind;
    std::string text;
  };
  struct Component {
    bool globstar = false;
    std::vector<Token> tokens;
  };
  std::vector<Component> components_;
};

}  // namespace fw::fs
