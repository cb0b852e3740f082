/*
 * Parses a version string into a SemVer by peeling off the build metadata after the first '+',
 * then the pre-release after the first '-' of what remains, then splitting the rest at its first
 * two dots into three numbers. Any failure gives the same Error quoting the whole input.
 */
#include "core/semver.hpp"

#include <charconv>

namespace fw {
namespace {

bool is_ident_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated identifiers; numeric ones in the pre-release carry no leading zero.
bool valid_identifiers(std::string_view s, bool numeric_rule) {
  if (s.empty()) return false;
  std::size_t start = 0;
  // After the last identifier `start` becomes size + 1 and the loop ends; a trailing dot leaves
  // start == size, so an empty identifier is read and refused, e.g. "rc.".
  while (start <= s.size()) {
    std::size_t end = s.find('.', start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view id = s.substr(start, end - start);
    if (id.empty()) return false;
    bool numeric = true;
    for (char c : id) {
      if (!is_ident_char(c)) return false;
      if (c < '0' || c > '9') numeric = false;
    }
    // "01" is refused in a pre-release, but build metadata such as "001" is allowed.
    if (numeric_rule && numeric && id.size() > 1 && id[0] == '0') return false;
    start = end + 1;
  }
  return true;
}

bool parse_number(std::string_view s, std::uint64_t& out) {
  // Leading zeros are refused; from_chars then reports values above 2^64 - 1 as out of range,
  // which fails too.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  auto fail = [&] { return make_error("invalid semantic version: \"" + std::string(text) + "\""); };
  SemVer v;
  std::string_view rest = text;
  // '+' is split first so that a hyphen in the build metadata, as in "1.0.0+build-7", is not taken
  // for a pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(v.build, false)) return fail();
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(v.pre, true)) return fail();
    rest = rest.substr(0, dash);
  }
  std::size_t d1 = rest.find('.');
  if (d1 == std::string_view::npos) return fail();
  std::size_t d2 = rest.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return fail();
  if (!parse_number(rest.substr(0, d1), v.major) ||
      !parse_number(rest.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
      !parse_number(rest.substr(d2 + 1), v.patch))
    return fail();
  return v;
}

}  // namespace fw
