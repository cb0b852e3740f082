/*
 * Tests read_proxy_request and write_proxy_response. read_proxy_request builds a ProxyRequest from
 * a parsed JSON value, either an object with method, url, headers and optional body, or an array
 * of exactly four elements in that order. For objects, members are checked in sorted key order, so
 * a wrong type in body is reported before headers, method or url. Any type error is reported
 * before a missing field. For arrays, element types are checked before the length.
 * write_proxy_response emits compact JSON with status before body and only the escapes JSON
 * requires.
 */
#include "proxy/records.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kova_lib::proxy {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Exactly one of record and message is meaningful: record for a read that must succeed, message
// for the exact error text otherwise.
struct ReadCase {
  const char* name;
  const char* json;
  // Either the record that must come out or the reader's message.
  std::optional<ProxyRequest> record;
  const char* message = nullptr;
};

// Builds the expected record. Headers are listed in the order the reader must return them.
ProxyRequest record(std::string method, std::string url, Headers headers, std::optional<std::string> body) {
  return ProxyRequest{std::move(method), std::move(url), std::move(headers), std::move(body)};
}

// In the headers row, "A" comes out before "b" because members arrive in byte-sorted key order,
// where upper case sorts first. An absent or null body reads as nullopt, while "" is an empty but
// present body. Unknown members, including a differently cased "Method", are ignored.
const ReadCase kReadCases[] = {
    {"object without body", R"({"method":"GET","url":"http://a/","headers":{}})",
     record("GET", "http://a/", {}, std::nullopt)},
    {"object with null body", R"({"method":"GET","url":"u","headers":{},"body":null})",
     record("GET", "u", {}, std::nullopt)},
    {"object with empty body", R"({"method":"POST","url":"u","headers":{},"body":""})",
     record("POST", "u", {}, std::string())},
    {"object with headers and body",
     R"({"url":"u","body":"x","headers":{"b":"2","A":"1"},"method":"PUT"})",
     record("PUT", "u", {{"A", "1"}, {"b", "2"}}, std::string("x"))},
    {"extra members of any type are skipped",
     R"({"method":"GET","url":"u","headers":{},"timeout":5,"zz":[1],"aa":{"x":null},"Method":7})",
     record("GET", "u", {}, std::nullopt)},
    {"headers are required", R"({"method":"GET","url":"u"})", std::nullopt, "missing field `headers`"},
    {"keys are case-sensitive", R"({"Method":"GET","url":"u","headers":{}})", std::nullopt,
     "missing field `method`"},
    {"method is reported before url", R"({"headers":{}})", std::nullopt, "missing field `method`"},
    {"url missing", R"({"method":"GET","headers":{}})", std::nullopt, "missing field `url`"},
    {"a wrong type beats a missing field", R"({"method":5})", std::nullopt,
     "invalid type: integer `5`, expected a string"},
    {"first wrong member in key order wins", R"({"url":true,"method":1,"headers":[],"body":2})", std::nullopt,
     "invalid type: integer `2`, expected a string"},
    {"headers before method", R"({"url":true,"method":1,"headers":[]})", std::nullopt,
     "invalid type: sequence, expected a map"},
    {"header value must be a string", R"({"method":"GET","url":"u","headers":{"a":"1","b":3}})", std::nullopt,
     "invalid type: integer `3`, expected a string"},
    {"header value null", R"({"method":"GET","url":"u","headers":{"a":null}})", std::nullopt,
     "invalid type: null, expected a string"},
    {"headers as a string", R"({"method":"GET","url":"u","headers":"x"})", std::nullopt,
     "invalid type: string \"x\", expected a map"},
    {"body of the wrong type", R"({"method":"GET","url":"u","headers":{},"body":false})", std::nullopt,
     "invalid type: boolean `false`, expected a string"},
    {"url as a float", R"({"method":"GET","url":1.5,"headers":{}})", std::nullopt,
     "invalid type: floating point `1.5`, expected a string"},
    {"array of four, last null", R"(["GET","u",{},null])", record("GET", "u", {}, std::nullopt)},
    {"array of four with body", R"(["POST","u",{"k":"v"},"b"])", record("POST", "u", {{"k", "v"}}, "b")},
    {"array of three", R"(["GET","u",{}])", std::nullopt,
     "invalid length 3, expected struct ProxyRequest with 4 elements"},
    {"empty array", R"([])", std::nullopt, "invalid length 0, expected struct ProxyRequest with 4 elements"},
    {"array of five", R"(["GET","u",{},null,1])", std::nullopt, "invalid length 5, expected fewer elements in array"},
    {"array element type before length", R"(["GET",2])", std::nullopt,
     "invalid type: integer `2`, expected a string"},
    {"array headers type", R"(["GET","u",[],null,1])", std::nullopt, "invalid type: sequence, expected a map"},
    {"array body type before extra length", R"(["GET","u",{},{},1])", std::nullopt,
     "invalid type: map, expected a string"},
    {"a string", R"("GET http://a/")", std::nullopt,
     "invalid type: string \"GET http://a/\", expected struct ProxyRequest"},
    {"null", "null", std::nullopt, "invalid type: null, expected struct ProxyRequest"},
    {"a number", "-3", std::nullopt, "invalid type: integer `-3`, expected struct ProxyRequest"},
    {"a boolean", "true", std::nullopt, "invalid type: boolean `true`, expected struct ProxyRequest"},
};

TEST(ProxyRequestReader, ReadsBothFormsAndReportsTheFirstFault) {
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // The reader works on the value from fw::Json::parse, so member order and duplicate keys are
    // already settled by the parser.
    auto read = read_proxy_request(fw::Json::parse(c.json));
    if (c.record) {
      ASSERT_TRUE(read.ok()) << read.error().message;
      EXPECT_EQ(read->method, c.record->method);
      EXPECT_EQ(read->url, c.record->url);
      EXPECT_EQ(read->headers, c.record->headers);
      EXPECT_EQ(read->body, c.record->body);
    } else {
      ASSERT_FALSE(read.ok());
      // The message must match word for word, including which fault is reported when an input has
      // several.
      EXPECT_EQ(read.error().message, c.message);
    }
  }
}

TEST(ProxyRequestReader, RepeatedKeyKeepsItsLastValue) {
  // The earlier integer value of method is replaced by the parser before the reader sees it, so it
  // never causes a type error.
  auto read = read_proxy_request(fw::Json::parse(R"({"method":1,"method":"GET","url":"u","headers":{}})"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->method, "GET");
}

TEST(ProxyResponseWriter, WritesStatusThenBodyWithoutSpaces) {
  // Status is written as a bare number, shown here up to 65535, and an empty body still appears as
  // "".
  EXPECT_EQ(write_proxy_response({204, ""}), R"({"status":204,"body":""})");
  EXPECT_EQ(write_proxy_response({65535, "ok"}), R"({"status":65535,"body":"ok"})");
}

TEST(ProxyResponseWriter, EscapesOnlyWhatJsonRequires) {
  // The NUL is appended separately because a string built from a literal would stop at it.
  const std::string body = std::string("q\" b\\ /\b\f\n\r\t") + '\0' + "\x01\x1f\x7f \xE2\x82\xB9";
  const std::string written = write_proxy_response({200, body});
  EXPECT_EQ(written, "{\"status\":200,\"body\":\"q\\\" b\\\\ /\\b\\f\\n\\r\\t\\u0000\\u0001\\u001f\x7f \xE2\x82\xB9\"}");
  // Parsing the output again must return the original body byte for byte.
  EXPECT_EQ(fw::Json::parse(written)["body"].get<std::string>(), body);
}

}  // namespace
}  // namespace kova_lib::proxy
