/*
 * Parses an absolute URL string into a Url with a byte-at-a-time state machine, and turns a Url
 * back into text and the parts the URL API shows. parse_url first strips leading and trailing
 * control bytes and spaces and drops every tab and newline. Parser::run then calls one state
 * method per position, and the end of input arrives as kEof. The states share the pointer, a
 * scratch buffer and three flags, and a state may rewind the pointer so that the next state
 * rereads bytes. Input that would need a base URL is refused.
 */
#include "proxy/url/url.hpp"

#include "encoding/ascii.hpp"
#include "proxy/url/percent_encoding.hpp"

namespace kova_lib::proxy::url {
namespace {

constexpr int kEof = -1;
// This is the value the pointer takes when back() runs at position 0, so run() must not stop on
// it; the loop's increment wraps it back to 0.
constexpr std::size_t kBeforeStart = static_cast<std::size_t>(-1);

// The state machine reads ints (kEof is -1); taken as a char, -1 and every
// byte above 0x7F are neither a letter nor a digit.
using fw::ascii::is_alpha;
using fw::ascii::is_digit;
using fw::ascii::lower;

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// "%2e" is a percent-encoded dot, and case is ignored, so "%2E" counts too.
bool is_single_dot_segment(std::string_view s) { return s == "." || fw::ascii::equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || fw::ascii::equals_ignoring_case(s, ".%2e") || fw::ascii::equals_ignoring_case(s, "%2e.") || fw::ascii::equals_ignoring_case(s, "%2e%2e");
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string preprocess(std::string_view input) {
  std::size_t begin = 0, end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = input[i];
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

class Parser {
 public:
  explicit Parser(std::string input) : input_(std::move(input)) {}

  fw::Result<Url> run() {
    std::size_t& p = pointer_;
    // The pointer goes one past the last byte, so each state sees kEof at least once before the
    // loop stops.
    for (p = 0;; ++p) {
      auto step = dispatch(at(p));
      if (!step) return step.take_error();
      // A state may step back before the end, so the pointer decides, not the code point.
      if (p != kBeforeStart && p >= input_.size()) break;
    }
    return std::move(url_);
  }

 private:
  int at(std::size_t i) const {
    return i < input_.size() ? static_cast<unsigned char>(input_[i]) : kEof;
  }
  std::string_view remaining() const {
    // These are the bytes after the current one, and the view is empty at or past the end.
    return pointer_ + 1 <= input_.size() ? std::string_view(input_).substr(pointer_ + 1) : std::string_view();
  }
  void back() { --pointer_; }  // wraps on purpose at 0; the loop's ++ brings it back
  bool special() const { return is_special_scheme(url_.scheme); }

  fw::Result<void> dispatch(int c) {
    switch (state_) {
      case State::SchemeStart: return scheme_start(c);
      case State::Scheme: return scheme(c);
      case State::SpecialAuthoritySlashes: return special_authority_slashes(c);
      case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes(c);
      case State::PathOrAuthority: return path_or_authority(c);
      case State::Authority: return authority(c);
      case State::Host: return host(c);
      case State::Port: return port(c);
      case State::File: return file(c);
      case State::FileSlash: return file_slash(c);
      case State::FileHost: return file_host(c);
      case State::PathStart: return path_start(c);
      case State::Path: return path(c);
      case State::OpaquePath: return opaque_path(c);
      case State::Query: return query(c);
      case State::Fragment: return fragment(c);
    }
    return {};
  }

  static fw::Error no_base() { return fw::make_error("relative URL without a base"); }

  fw::Result<void> scheme_start(int c) {
    if (is_alpha(c)) {
      buffer_ += lower(c);
      state_ = State::Scheme;
      return {};
    }
    return no_base();  // the "no scheme" state, which needs a base URL
  }

  fw::Result<void> scheme(int c) {
    if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += lower(c);
      return {};
    }
    // A byte outside the scheme alphabet before any ':' means the input has no scheme, and only a
    // base URL could resolve that.
    if (c != ':') return no_base();
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    // "file" gets states of its own, and the other special schemes expect "//". A non-special
    // scheme with '/' next skips that slash and goes to path-or-authority. Anything else has an
    // opaque path, as in "mailto:x".
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (special()) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (!remaining().empty() && remaining().front() == '/') {
      state_ = State::PathOrAuthority;
      ++pointer_;
    } else {
      url_.has_opaque_path = true;
      state_ = State::OpaquePath;
    }
    return {};
  }

  fw::Result<void> special_authority_slashes(int c) {
    // Both branches reach the same state. "//" is skipped as a pair; otherwise back() lets the
    // ignore-slashes state reread the byte, so "http:a" still parses "a" as its authority.
    if (c == '/' && !remaining().empty() && remaining().front() == '/') {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      back();
    }
    return {};
  }

  fw::Result<void> special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::Authority;
      back();
    }
    return {};
  }

  fw::Result<void> path_or_authority(int c) {
    // This runs on the byte after "scheme:/". A second '/' opens an authority; otherwise the byte
    // is reread as the start of the first path segment, as in "foo:/bar" giving path ["bar"].
    if (c == '/') {
      state_ = State::Authority;
    } else {
      state_ = State::Path;
      back();
    }
    return {};
  }

  fw::Result<void> authority(int c) {
    if (c == '@') {
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                               static_cast<unsigned char>(b), EncodeSet::Userinfo);
      }
      buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      if (at_sign_seen_ && buffer_.empty()) return fw::make_error("empty host");
      // This rewinds to one byte before the host, so the loop's increment makes the host state
      // reread the host and port. With buffer "h:1" at '/', the pointer moves back 4.
      pointer_ -= buffer_.size() + 1;
      buffer_.clear();
      state_ = State::Host;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return {};
  }

  fw::Result<void> host(int c) {
    // A ':' inside brackets belongs to an IPv6 address, so "[::1]:8080" splits only at the colon
    // after ']'.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fw::make_error("empty host");
      // Non-special schemes get opaque hosts.
      auto parsed = parse_host(buffer_, !special());
      if (!parsed) return parsed.take_error();
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = State::Port;
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      // The pointer steps back so that the path-start state rereads the terminator.
      back();
      if (special() && buffer_.empty()) return fw::make_error("empty host");
      if (buffer_.empty()) {
        url_.host = Host{HostKind::Empty, ""};
      } else {
        auto parsed = parse_host(buffer_, !special());
        if (!parsed) return parsed.take_error();
        url_.host = std::move(*parsed);
      }
      buffer_.clear();
      state_ = State::PathStart;
    } else {
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return {};
  }

  fw::Result<void> port(int c) {
    if (is_digit(c)) {
      buffer_ += static_cast<char>(c);
      return {};
    }
    if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
      if (!buffer_.empty()) {
        std::uint32_t value = 0;
        // The bound is checked after each digit, so an overlong port is refused before the value
        // can overflow; "65536" fails at its last digit.
        for (char d : buffer_) {
          value = value * 10 + static_cast<std::uint32_t>(d - '0');
          if (value > 65535) return fw::make_error("invalid port number");
        }
        if (default_port(url_.scheme) == value) {
          url_.port.reset();
        } else {
          url_.port = static_cast<std::uint16_t>(value);
        }
        buffer_.clear();
      }
      state_ = State::PathStart;
      back();
      return {};
    }
    // Any other byte, such as a letter, makes the port invalid.
    return fw::make_error("invalid port number");
  }

  fw::Result<void> file(int c) {
    url_.scheme = "file";
    url_.host = Host{HostKind::Empty, ""};
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
    } else {
      state_ = State::Path;
      back();
    }
    return {};
  }

  fw::Result<void> file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::FileHost;
    } else {
      state_ = State::Path;
      back();
    }
    return {};
  }

  fw::Result<void> file_host(int c) {
    if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
      back();
      if (is_windows_drive_letter(buffer_)) {
        state_ = State::Path;  // the buffer is kept: it becomes the first path segment
      } else if (buffer_.empty()) {
        url_.host = Host{HostKind::Empty, ""};
        state_ = State::PathStart;
      } else {
        auto parsed = parse_host(buffer_, false);
        if (!parsed) return parsed.take_error();
        if (parsed->text == "localhost") *parsed = Host{HostKind::Empty, ""};
        url_.host = std::move(*parsed);
        buffer_.clear();
        state_ = State::PathStart;
      }
    } else {
      buffer_ += static_cast<char>(c);
    }
    return {};
  }

  fw::Result<void> path_start(int c) {
    // For special schemes a leading '/' or '\\' is consumed here, so it does not make an empty
    // first segment. For other schemes, '?' and '#' open the query or fragment at once, and at the
    // end the path stays empty.
    if (special()) {
      state_ = State::Path;
      if (c != '/' && c != '\\') back();
    } else if (c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c != kEof) {
      state_ = State::Path;
      if (c != '/') back();
    }
    return {};
  }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) {
      return;
    }
    if (!url_.path.empty()) url_.path.pop_back();
  }

  fw::Result<void> path(int c) {
    const bool slash = c == '/' || (special() && c == '\\');
    if (c == kEof || slash || c == '?' || c == '#') {
      // ".." pops the last segment. At '?', '#' or the end, an empty segment is added so the path
      // ends in '/': "/a/b/.." gives ["a", ""], serialized as "/a/".
      if (is_double_dot_segment(buffer_)) {
        shorten_path();
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_)) {
        if (!slash) url_.path.emplace_back();
      } else {
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
          // A drive letter as a file path's first segment is normalized, so "C|" becomes "C:".
          buffer_[1] = ':';
        }
        url_.path.push_back(std::move(buffer_));
      }
      buffer_.clear();
      if (c == '?') {
        url_.query.emplace();
        state_ = State::Query;
      } else if (c == '#') {
        url_.fragment.emplace();
        state_ = State::Fragment;
      }
    } else {
      // Bytes are encoded as they arrive and '%' is kept as it is, so the dot tests see "%2e" only
      // when the input spelled it.
      append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::Path);
    }
    return {};
  }

  fw::Result<void> opaque_path(int c) {
    if (c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c == ' ') {
      const auto rest = remaining();
      // Only a space just before '?' or '#' is encoded. "mailto:a b ?" gives the opaque path "a
      // b%20".
      url_.opaque_path += (!rest.empty() && (rest.front() == '?' || rest.front() == '#')) ? "%20" : " ";
    } else if (c != kEof) {
      append_percent_encoded(url_.opaque_path, static_cast<unsigned char>(c), EncodeSet::C0Control);
    }
    return {};
  }

  fw::Result<void> query(int c) {
    if (c == '#' || c == kEof) {
      // The query is gathered raw and encoded in one go when it ends, and special schemes also
      // encode '\''.
      append_percent_encoded(*url_.query, buffer_, special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
      buffer_.clear();
      if (c == '#') {
        url_.fragment.emplace();
        state_ = State::Fragment;
      }
    } else {
      buffer_ += static_cast<char>(c);
    }
    return {};
  }

  fw::Result<void> fragment(int c) {
    // The fragment runs to the end of input, and a later '#' is simply part of it.
    if (c != kEof) append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
    return {};
  }

  std::string input_;
  std::size_t pointer_ = 0;
  State state_ = State::SchemeStart;
  // This holds the scratch text of the current state: scheme letters, authority, host, port
  // digits, a path segment or the query.
  std::string buffer_;
  bool at_sign_seen_ = false;
  // This is true between '[' and ']', where ':' does not start a port.
  bool inside_brackets_ = false;
  // The first ':' in the userinfo sets this, and every later userinfo byte goes to the password.
  bool password_token_seen_ = false;
  Url url_;
};

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

fw::Result<Url> parse_url(std::string_view input) { return Parser(preprocess(input)).run(); }

std::string serialize(const Url& url, SerializeOptions options) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // Credentials are written only when the option allows it and at least one of them is
    // non-empty.
    if (options.include_credentials && (!url.username.empty() || !url.password.empty())) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += '@';
    }
    out += url.host->text;
    if (url.port) out += ":" + std::to_string(*url.port);
  } else if (!url.has_opaque_path && url.path.size() > 1 && url.path[0].empty()) {
    out += "/.";
  }
  out += pathname(url);
  if (url.query) out += "?" + *url.query;
  if (options.include_fragment && url.fragment) out += "#" + *url.fragment;
  return out;
}

std::string protocol(const Url& url) { return url.scheme + ":"; }

std::string hostname(const Url& url) { return url.host ? url.host->text : std::string(); }

std::string port_text(const Url& url) { return url.port ? std::to_string(*url.port) : std::string(); }

std::string host_text(const Url& url) {
  if (!url.host) return {};
  return url.port ? url.host->text + ":" + std::to_string(*url.port) : url.host->text;
}

std::string pathname(const Url& url) {
  if (url.has_opaque_path) return url.opaque_path;
  std::string out;
  for (const auto& segment : url.path) out += "/" + segment;
  return out;
}

std::string search(const Url& url) {
  // An empty query gives "" here, though serialize still writes a bare '?'.
  return url.query && !url.query->empty() ? "?" + *url.query : std::string();
}

std::string hash(const Url& url) {
  return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : std::string();
}

}  // namespace kova_lib::proxy::url
