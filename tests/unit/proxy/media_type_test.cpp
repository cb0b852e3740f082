/*
 * Checks parse_media_type and serialize_media_type against two web platform test data files, then
 * checks how repeated parameters are handled. A null output in a row means parsing must fail.
 * Otherwise the serialized parse must equal the output exactly.
 */
#include "proxy/media_type.hpp"

#include <gtest/gtest.h>

#include "test_data.hpp"

namespace kova_lib::proxy {
namespace {

TEST(MediaTypeParser, MatchesWebPlatformTests) {
  for (const char* file : {"mime-types.json", "generated-mime-types.json"}) {
    const fw::Json cases = testing::load_test_data(file);
    ASSERT_TRUE(cases.is_array()) << file;
    for (const auto& c : cases) {
      if (!c.is_object()) continue;
      const std::string input = c["input"].get<std::string>();
      const auto parsed = parse_media_type(input);
      if (c["output"].is_null()) {
        // The streamed serialize call is evaluated only when the assertion fails, which is when
        // parsed holds a value, so the dereference is valid.
        EXPECT_FALSE(parsed.has_value()) << file << ": '" << input << "' parsed as " << serialize_media_type(*parsed);
      } else {
        ASSERT_TRUE(parsed.has_value()) << file << ": '" << input << "'";
        EXPECT_EQ(serialize_media_type(*parsed), c["output"].get<std::string>()) << file << ": '" << input << "'";
      }
    }
  }
}

TEST(MediaTypeParser, FirstParameterOfANameWins) {
  // The first charset value is a quoted string with an escaped quote. It is kept, unescaped, even
  // though a later parameter of the same name in other case follows it.
  const auto parsed = parse_media_type("text/plain; Charset=\"a\\\"b\"; charset=c");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->parameter("charset"), "a\"b");
  EXPECT_FALSE(parsed->parameter("Charset").has_value()) << "names are stored in lower case";
}

}  // namespace
}  // namespace kova_lib::proxy
