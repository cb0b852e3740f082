#include "proxy/curl_exchange.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <climits>
#include <string_view>

#include "encoding/ascii.hpp"
#include "proxy/curl_handles.hpp"

namespace kova_lib::proxy {
namespace {

// Beyond this a stated Content-Length is not reserved up front; the body
// still grows to any size.
constexpr std::uint64_t kMaxReservation = std::uint64_t{1} << 30;

bool curl_ready() {
  // curl_global_init is not thread-safe; a function-local static is.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Header lines are cut at HTTP whitespace.
std::string_view trim(std::string_view text) { return fw::ascii::trim(text, fw::ascii::is_http_whitespace); }

// Follows the heads that curl passes on (interim 1xx answers, then the
// answer) to know when the answer's head is in. Returns false to stop the
// transfer at the head of a redirect.
struct Receiver {
  int head_status = 0;
  std::optional<std::string> head_location;
  std::optional<std::string> head_content_type;
  std::optional<std::uint64_t> head_length;

  bool final_head = false;
  std::optional<RedirectAnswer> redirect;
  RawResponse response;

  bool on_header_line(std::string_view line) {
    if (final_head) return true;  // trailers
    if (line.starts_with("HTTP/")) {
      const auto space = line.find(' ');
      head_status = 0;
      for (std::size_t i = space + 1; space != std::string_view::npos && i < line.size() && i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') break;
        head_status = head_status * 10 + (line[i] - '0');
      }
      head_location.reset();
      head_content_type.reset();
      head_length.reset();
      return true;
    }
    if (trim(line).empty()) {
      if (head_status < 200) return true;  // interim
      if (is_redirect_status(head_status) && head_location && !head_location->empty()) {
        redirect = RedirectAnswer{head_status, std::move(*head_location)};
        return false;
      }
      final_head = true;
      response.status = static_cast<std::uint16_t>(head_status);
      response.content_type = std::move(head_content_type);
      if (head_length && *head_length <= kMaxReservation) {
        try {
          response.body.reserve(static_cast<std::size_t>(*head_length));
        } catch (const std::bad_alloc&) {
          // Not reserving only costs some copying while the body grows.
        }
      }
      return true;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (fw::ascii::equals_ignoring_case(name, "location")) {
      if (!head_location) head_location.emplace(value);
    } else if (fw::ascii::equals_ignoring_case(name, "content-type")) {
      if (!head_content_type) head_content_type.emplace(value);
    } else if (fw::ascii::equals_ignoring_case(name, "content-length")) {
      std::uint64_t length = 0;
      bool digits = !value.empty() && value.size() <= 19;
      for (char c : value) digits = digits && c >= '0' && c <= '9';
      if (digits) {
        for (char c : value) length = length * 10 + static_cast<std::uint64_t>(c - '0');
        head_length = length;
      }
    }
    return true;
  }
};

size_t header_callback(char* data, size_t size, size_t count, void* user) {
  const bool go_on = static_cast<Receiver*>(user)->on_header_line(std::string_view(data, size * count));
  return go_on ? size * count : 0;
}

size_t write_callback(char* data, size_t size, size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  try {
    receiver->response.body.append(data, size * count);
  } catch (const std::bad_alloc&) {
    return 0;  // curl ends the transfer with a write error
  }
  return size * count;
}

// The system's trust store as OpenSSL knows it: its default file and folder,
// or SSL_CERT_FILE and SSL_CERT_DIR where those are set. curl's own CA
// settings are cleared, so the store is loaded once.
CURLcode add_system_trust(CURL*, void* ssl_ctx, void*) {
  SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(ssl_ctx));
  return CURLE_OK;
}

ExchangeFailure setup_failure(std::string_view what) {
  return {FailureStage::BeforeHead, "could not set up the HTTP client: " + std::string(what)};
}

}  // namespace

std::variant<RawResponse, RedirectAnswer, ExchangeFailure> perform_exchange(const ExchangePlan& plan) {
  if (!curl_ready()) return setup_failure("libcurl did not initialise");
  CurlEasy handle(curl_easy_init());
  if (!handle) return setup_failure("no handle");
  CURL* h = handle.get();

  CurlHeaderList headers(plan.header_lines);
  CurlHeaderList proxy_headers;
  proxy_headers.append("Proxy-Connection:");  // curl's own addition; the request goes without it
  Receiver receiver;
  char error_text[CURL_ERROR_SIZE] = {};

  CURLcode set = CURLE_OK;
  auto option = [&](CURLoption name, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(h, name, value);
  };
  option(CURLOPT_ERRORBUFFER, error_text);
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_URL, plan.url.c_str());
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_PATH_AS_IS, 1L);
  option(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // curl has no way to switch the connect time-out off; about 24 days is as good as none.
  option(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
  option(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  option(CURLOPT_SSL_CTX_FUNCTION, add_system_trust);
  option(CURLOPT_HTTPHEADER, headers.get());
  option(CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  option(CURLOPT_PROXYHEADER, proxy_headers.get());
  option(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Our own choice of proxy, so curl looks at no environment entry itself.
  option(CURLOPT_PROXY, plan.proxy ? plan.proxy->c_str() : "");
  if (plan.proxy) option(CURLOPT_NOPROXY, "");
  option(CURLOPT_HEADERFUNCTION, header_callback);
  option(CURLOPT_HEADERDATA, &receiver);
  option(CURLOPT_WRITEFUNCTION, write_callback);
  option(CURLOPT_WRITEDATA, &receiver);

  switch (plan.method.kind) {
    case MethodKind::Get:
      if (!plan.body) option(CURLOPT_HTTPGET, 1L);
      else option(CURLOPT_CUSTOMREQUEST, "GET");
      break;
    case MethodKind::Head:
      option(CURLOPT_NOBODY, 1L);
      break;
    case MethodKind::Post:
      option(CURLOPT_POST, 1L);
      break;
    default:
      option(CURLOPT_CUSTOMREQUEST, plan.method.text.c_str());
  }
  if (plan.body) {
    option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body->size()));
    option(CURLOPT_POSTFIELDS, plan.body->empty() ? "" : plan.body->data());
  }
  if (set != CURLE_OK) return setup_failure(curl_easy_strerror(set));

  const CURLcode result = curl_easy_perform(h);
  if (receiver.redirect) return std::move(*receiver.redirect);  // the transfer was stopped at its head
  if (result != CURLE_OK) {
    std::string description = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
    while (!description.empty() && description.back() == '\n') description.pop_back();
    return ExchangeFailure{receiver.final_head ? FailureStage::Body : FailureStage::BeforeHead,
                           std::move(description)};
  }
  if (!receiver.final_head) {
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    receiver.response.status = static_cast<std::uint16_t>(code);
  }
  return std::move(receiver.response);
}

}  // namespace kova_lib::proxy
