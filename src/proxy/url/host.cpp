/*
 * Parses and serializes URL hosts following the URL Standard's host parser. parse_host sends
 * bracketed input to the IPv6 parser, and opaque hosts to a forbidden-character check and
 * percent-encoding. Any other input is percent-decoded and converted to ASCII, by lowercasing or
 * by ICU's UTS #46 ToASCII, and is treated as an IPv4 address when its last label looks numeric.
 * Each result holds the canonical text produced by serialize_ipv4 or serialize_ipv6, or the
 * converted domain. The ICU instance is created once and shared by all calls.
 */
#include "proxy/url/host.hpp"

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "encoding/ascii.hpp"
#include "proxy/url/percent_encoding.hpp"

namespace kova_lib::proxy::url {
namespace {

using fw::ascii::hex_value;
using fw::ascii::is_digit;

bool is_forbidden_host_char(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Adds C0 controls, '%' and DEL to the host set. It is checked after percent-decoding, so "%2F"
// becomes "/" and is rejected.
bool is_forbidden_domain_char(unsigned char c) {
  return is_forbidden_host_char(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Empty parts are kept: "a..b." gives "a", "", "b", "". The result always has at least one
// element, which lets callers use back() without a check.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser. Values are capped just above 2^32 so that huge
// inputs cannot overflow; anything that large fails later anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // "0x" alone has no digits left and yields 0 at the check below. A single "0" stays decimal.
  // "08" switches to octal and then fails on the digit 8.
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  if (input.empty()) return 0;
  // The cap stops the accumulation from overflowing on long inputs, while staying above any valid
  // part so the range checks still reject it.
  constexpr std::uint64_t kCap = (std::uint64_t{1} << 33);
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > kCap) value = kCap;
  }
  return value;
}

bool ends_in_a_number(std::string_view input) {
  auto parts = split_on_dots(input);
  // One trailing empty label from a final dot is ignored. An input that is only the empty label is
  // not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // An all-digit last label counts even when too large, so "a.99999999999" is sent to parse_ipv4
  // and fails as an invalid IPv4 address.
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    if (all_digits) return true;
  }
  // Otherwise hex or octal forms count: "0x1f" does, while "com" fails because 'c' is not a
  // decimal digit.
  return parse_ipv4_number(last).has_value();
}

// Error bits of UTS #46 that the URL Standard's processing does not check:
// CheckHyphens and VerifyDnsLength are off for it.
constexpr std::uint32_t kUncheckedIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                               UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                               UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct CloseIdna {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Nontransitional UTS #46 with CheckBidi and CheckJoiners, without the
// STD3 ASCII rules. An ICU instance may be used from many threads at once.
const UIDNA* uts46() {
  // A function-local static is initialized once, even under concurrent first calls. If opening
  // fails it holds null, and every call then reports that international names are unavailable.
  static const std::unique_ptr<UIDNA, CloseIdna> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UIDNA, CloseIdna> idna(uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status));
    if (U_FAILURE(status)) idna.reset();
    return idna;
  }();
  return instance.get();
}

std::string idna_error_text(std::uint32_t errors) {
  static constexpr std::pair<std::uint32_t, const char*> kTexts[] = {
      {UIDNA_ERROR_DISALLOWED, "a code point that is not allowed"},
      {UIDNA_ERROR_PUNYCODE, "a label that is not valid Punycode"},
      {UIDNA_ERROR_INVALID_ACE_LABEL, "an xn-- label that does not decode to a valid label"},
      {UIDNA_ERROR_LEADING_COMBINING_MARK, "a label that starts with a combining mark"},
      {UIDNA_ERROR_LABEL_HAS_DOT, "a label that holds a full stop"},
      {UIDNA_ERROR_BIDI, "a label that breaks the bidirectional text rules"},
      {UIDNA_ERROR_CONTEXTJ, "a zero-width joiner or non-joiner out of place"},
  };
  // Only the first matching bit in table order names the error; bits missing from the table give
  // the generic text.
  for (const auto& [bit, text] : kTexts) {
    if ((errors & bit) != 0) return std::string("invalid international domain name: ") + text;
  }
  return "invalid international domain name";
}

// UTS #46 ToASCII over UTF-8; ill-formed UTF-8 becomes U+FFFD, which is not
// allowed. The whole text is handed over with its length, NUL bytes included.
fw::Result<std::string> idna_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) return fw::make_error("international domain names are not available");
  // Keeps the input length, and the buffer size derived from it, within the int32_t lengths that
  // ICU takes.
  if (domain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return fw::make_error("host too long");
  }
  // The first attempt guesses the input size plus 64 bytes. On overflow ICU reports the needed
  // length, and the second attempt uses exactly that size.
  std::string out(domain.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return fw::make_error(std::string("invalid international domain name: ") + u_errorName(status));
    // Masking drops the unchecked bits, so an empty label or a label over 63 bytes does not fail
    // here.
    const auto errors = static_cast<std::uint32_t>(info.errors) & ~kUncheckedIdnaErrors;
    if (errors != 0) return fw::make_error(idna_error_text(errors));
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  // Reached only when the exactly sized second attempt overflows again.
  return fw::make_error("invalid international domain name");
}

// An ASCII domain is only lowercased: ToASCII does not run on it.
fw::Result<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string result;
  if (ascii) {
    result = fw::ascii::lowered(domain);
  } else {
    auto converted = idna_to_ascii(domain);
    if (!converted) return converted.take_error();
    result = std::move(*converted);
  }
  // The forbidden-character check runs on the converted text, so characters produced by ToASCII or
  // by percent-decoding are caught as well.
  if (result.empty()) return fw::make_error("empty host");
  for (char c : result) {
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) {
      return fw::make_error("invalid domain character");
    }
  }
  return result;
}

}  // namespace

// "192.168.1" gives parts [192, 168, 1] with limit 2^16, so the address is 1 + (192<<24) +
// (168<<16), serialized as 192.168.0.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills the bytes the earlier parts leave: 32 bits for a single number, 8 bits
  // when there are four parts.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

// compress holds the piece index at which "::" appeared. Pieces after it are written in order and
// moved to the end at the close. For "1::2", 1 goes to index 0 and 2 to index 2 with compress 2,
// and the final swap moves 2 to index 7.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
  // A leading colon must start "::". The piece index advances past a zero piece that the final
  // move keeps at zero.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // At most four hex digits per piece; a fifth leaves a hex character that fails at the final
    // else branch.
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    // A dot after a digit run marks an embedded IPv4 tail. The digits are re-read as decimal, and
    // the tail needs two free pieces, so piece must be at most 6.
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) == -1 || !is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          const unsigned number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two dotted numbers fill one 16-bit piece: "1.2" becomes 0x0102.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single trailing colon, as in "1:", fails.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // best starts at 1, so a lone zero piece is never compressed. The strict comparison keeps the
  // first run among equal lengths: 1:0:0:2:0:0:0:3 is written as "1:0:0:2::3".
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress && *compress == i) {
      // At index 0 no earlier piece has written a colon, so both colons are needed; elsewhere the
      // previous piece already supplied one.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    // Hex without leading zeros but always at least one digit, so 0x000a is written as "a" and 0
    // as "0".
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

fw::Result<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // A bare "[" or a missing closing bracket fails. The address inside is rewritten in canonical
    // form within brackets.
    if (input.back() != ']' || input.size() < 2) return fw::make_error("invalid IPv6 address");
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return fw::make_error("invalid IPv6 address");
    return Host{HostKind::Ipv6, "[" + serialize_ipv6(*address) + "]"};
  }
  // Opaque hosts are neither percent-decoded nor converted. '%' is allowed here, and the text is
  // percent-encoded with the C0 control set.
  if (is_opaque) {
    for (char c : input) {
      if (is_forbidden_host_char(static_cast<unsigned char>(c))) {
        return fw::make_error("invalid host character");
      }
    }
    std::string text;
    append_percent_encoded(text, input, EncodeSet::C0Control);
    return Host{HostKind::Opaque, std::move(text)};
  }
  // Decoding comes first, so "%41" becomes "A" and then "a".
  auto ascii = domain_to_ascii(fw::ascii::percent_decode(input));
  if (!ascii) return ascii.take_error();
  // "example.123" ends in a number, so it must be a valid IPv4 address and fails as one;
  // "example.com" stays a domain.
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return fw::make_error("invalid IPv4 address");
    return Host{HostKind::Ipv4, serialize_ipv4(*address)};
  }
  return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace kova_lib::proxy::url
