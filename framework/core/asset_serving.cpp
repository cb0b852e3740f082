/*
 * Turns a request path into the asset provider's answer. The path becomes a key (query and
 * fragment cut, percent escapes strictly decoded, any ".." segment refused), a key the provider
 * lacks falls back to the page, and the key's extension picks the content type. Pages also get a
 * Content-Security-Policy from effective_csp, which splits the stored policy on ';' and appends
 * the provider's script and style hash sources. AssetServer computes each listed page's policy
 * once in its constructor and afterwards only reads that map.
 */
#include "core/asset_serving.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "encoding/ascii.hpp"

namespace fw {
namespace {

constexpr std::string_view kPageKey = "/index.html";

// Splits on '/' and compares whole segments, so "/a/../b" is caught but "/a..b" is not; empty
// segments from a leading or trailing slash never match.
bool has_parent_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Only the last path segment counts: "/a.b/c" has no extension, "/x.tar.gz" gives "gz", and "/a."
// gives an empty one.
std::string_view extension_of(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

bool is_page(std::string_view key) {
  const std::string ext = ascii::lowered(extension_of(key));
  return ext == "html" || ext == "htm";
}

// Directive names compare without regard to case.
std::string directive_name(std::string_view directive) {
  // The name runs up to the first whitespace: "Script-Src 'self'" gives "script-src".
  return ascii::lowered(directive.substr(0, directive.find_first_of(" \t\r\n\f")));
}

// Sources are split on single spaces and compared exactly, so a hash already present is not added
// twice.
bool has_source(std::string_view directive, std::string_view source) {
  std::size_t start = 0;
  while (start < directive.size()) {
    const std::size_t end = std::min(directive.find(' ', start), directive.size());
    if (directive.substr(start, end - start) == source) return true;
    start = end + 1;
  }
  return false;
}

void add_sources(std::vector<std::string>& directives, std::string_view name,
                 const std::vector<std::string_view>& sources) {
  // Only the first directive with this name is extended; a missing one starts as the name plus
  // 'self'.
  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const std::string& d) { return directive_name(d) == name; });
  if (it == directives.end()) {
    directives.push_back(std::string(name) + " 'self'");
    it = directives.end() - 1;
  }
  for (std::string_view source : sources) {
    if (has_source(*it, source)) continue;
    it->push_back(' ');
    it->append(source);
  }
}

}  // namespace

std::optional<std::string> asset_key_for_path(std::string_view request_path) {
  // Example: "/docs/a%20b.html?v=2#top" is cut to "/docs/a%20b.html" and then decodes to "/docs/a
  // b.html".
  const std::size_t cut = request_path.find_first_of("?#");
  if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
  // A NUL byte is no part of any key.
  std::optional<std::string> path = ascii::percent_decode_strict(request_path);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  // A path without a leading slash gets one, so "a.js" and "/a.js" name the same key.
  if (path->empty() || path->front() != '/') path->insert(path->begin(), '/');
  // Checked after decoding, so "%2e%2e" is refused just like a literal "..".
  if (has_parent_segment(*path)) return std::nullopt;
  if (*path == "/") return std::string(kPageKey);
  return path;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
  }};
  // An unknown or missing extension is served as application/octet-stream.
  const std::string ext = ascii::lowered(extension_of(key));
  for (const auto& [known, type] : kTypes) {
    if (ext == known) return type;
  }
  return "application/octet-stream";
}

std::string effective_csp(std::string_view stored_csp, std::span<const CspHash> hashes) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  while (start <= stored_csp.size()) {
    std::size_t end = stored_csp.find(';', start);
    if (end == std::string_view::npos) end = stored_csp.size();
    const std::string_view directive = ascii::trim(stored_csp.substr(start, end - start));
    // Empty directives, from ";;" or a trailing ';', are dropped after trimming.
    if (!directive.empty()) directives.emplace_back(directive);
    start = end + 1;
  }

  std::vector<std::string_view> script_sources;
  std::vector<std::string_view> style_sources;
  for (const CspHash& hash : hashes) {
    (hash.kind == CspHash::Kind::Script ? script_sources : style_sources).push_back(hash.value);
  }
  // Pages always get script-src, so scripts never fall back to default-src.
  add_sources(directives, "script-src", script_sources);
  // style-src is changed only when there is a style hash, so without one the stored style rules
  // stay as they are.
  if (!style_sources.empty()) add_sources(directives, "style-src", style_sources);

  std::string out;
  // Rejoined with "; ": a stored "default-src 'self'" with no hashes comes back as "default-src
  // 'self'; script-src 'self'".
  for (const std::string& directive : directives) {
    if (!out.empty()) out.append("; ");
    out.append(directive);
  }
  return out;
}

AssetServer::AssetServer(const AssetProvider& assets, std::string_view stored_csp)
    : assets_(assets), stored_csp_(stored_csp) {
  assets_.for_each([this](std::string_view key, std::span<const std::uint8_t>) {
    // Each listed key with an .html or .htm extension gets its policy now; the blob itself is not
    // read.
    if (is_page(key)) page_policies_.emplace(key, effective_csp(stored_csp_, assets_.csp_hashes(key)));
  });
}

std::string AssetServer::policy_for(std::string_view page_key) const {
  if (auto it = page_policies_.find(page_key); it != page_policies_.end()) return it->second;
  // A page the provider's listing lacks: made for this answer alone.
  return effective_csp(stored_csp_, assets_.csp_hashes(page_key));
}

std::optional<ServedAsset> AssetServer::serve(std::string_view request_path) const {
  // A path that names no asset is answered with the page rather than refused.
  std::string key = asset_key_for_path(request_path).value_or(std::string(kPageKey));
  std::optional<std::vector<std::uint8_t>> body = assets_.get(key);
  // A missing key falls back to the page, unless the page itself was the key, which would repeat
  // the same lookup.
  if (!body && key != kPageKey) {
    key = kPageKey;
    body = assets_.get(key);
  }
  if (!body) return std::nullopt;

  ServedAsset served{std::move(*body), std::string(content_type_for(key)), std::nullopt};
  // Only html and htm keys carry a policy; after a fallback, key is the page's, so the page's
  // policy is used.
  if (is_page(key)) served.csp = policy_for(key);
  return served;
}

}  // namespace fw
