/*
 * Resolves a redirect's Location against the URL that answered, using libcurl's URL API. The
 * handle first takes the absolute base. Setting a second URL on the same handle resolves it
 * relative to that base. The joined URL is read back and reparsed with the forwarder's own URL
 * parser. The deleters release the libcurl handle and string on every return path.
 */
#include "proxy/redirect_location.hpp"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace kova_lib::proxy {
namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

fw::Error location_error(std::string_view why) {
  return fw::make_error("invalid redirect location: " + std::string(why));
}

}  // namespace

fw::Result<url::Url> resolve_location(std::string_view base, std::string_view location) {
  // libcurl's URL interface takes C strings; a NUL would cut the text short.
  if (location.find('\0') != std::string_view::npos) return location_error("it holds a NUL byte");
  std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
  if (!handle) return location_error("out of memory");
  const std::string base_text(base);
  // CURLU_PATH_AS_IS keeps the base path exactly as serialized, without normalizing dot segments.
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, base_text.c_str(), CURLU_PATH_AS_IS); rc != CURLUE_OK) {
    return location_error(curl_url_strerror(rc));
  }
  // The flags libcurl itself uses when it follows a Location.
  const std::string location_text(location);
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, location_text.c_str(),
                                  CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS);
      rc != CURLUE_OK) {
    return location_error(curl_url_strerror(rc));
  }
  char* raw = nullptr;
  // With flags 0, libcurl returns the full absolute URL. The buffer is owned by libcurl and must
  // be released with curl_free, which the unique_ptr below does.
  if (CURLUcode rc = curl_url_get(handle.get(), CURLUPART_URL, &raw, 0); rc != CURLUE_OK) {
    return location_error(curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlTextDeleter> resolved(raw);
  // Reparsing puts the target in the same form as every other URL. A resolution that libcurl
  // accepts can still fail here, and that failure gets the same prefix.
  auto parsed = url::parse_url(resolved.get());
  if (!parsed) return location_error(parsed.error().message);
  return std::move(*parsed);
}

}  // namespace kova_lib::proxy
