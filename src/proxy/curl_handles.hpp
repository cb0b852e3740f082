// Owners of libcurl handles, so that every path out of an exchange frees them.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace kova_lib::proxy {

// Lets CurlEasy call curl_easy_cleanup on whichever path leaves the exchange.
struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// Copying is deleted, so only one object ever frees the list; get() hands curl a pointer that
// lives only as long as this object.
class CurlHeaderList {
 public:
  CurlHeaderList() = default;
  explicit CurlHeaderList(const std::vector<std::string>& lines) {
    for (const auto& line : lines) append(line);
  }
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;
  ~CurlHeaderList() { curl_slist_free_all(list_); }

  void append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    // curl_slist_append returns null on failure and leaves the old list as it was, so list_ keeps
    // its entries and the destructor still frees them.
    if (grown == nullptr) throw std::bad_alloc();
    list_ = grown;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace kova_lib::proxy
