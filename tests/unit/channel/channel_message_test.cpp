// Decoding the bridge's messages and writing its answers.
#include <gtest/gtest.h>

#include "core/channel_message.hpp"

namespace {

TEST(ChannelMessage, DecodesWhatTheBridgeSends) {
  auto m = fw::parse_channel_message(R"({"id":7,"cmd":"open_url","args":{"url":"https://x/"}})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 7);
  EXPECT_EQ(m->command, "open_url");
  EXPECT_EQ(std::get<fw::Json>(m->body), fw::Json::parse(R"({"url":"https://x/"})"));

  auto bytes = fw::parse_channel_message(R"({"id":1,"cmd":"c","bytes":"AQID"})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<fw::Bytes>(bytes->body), (fw::Bytes{1, 2, 3}));

  auto no_args = fw::parse_channel_message(R"({"id":2,"cmd":"app_version"})");
  ASSERT_TRUE(no_args);
  EXPECT_EQ(std::get<fw::Json>(no_args->body), fw::Json::object());

  auto null_args = fw::parse_channel_message(R"({"id":3,"cmd":"x","args":null})");
  ASSERT_TRUE(null_args);
  EXPECT_TRUE(std::get<fw::Json>(null_args->body).is_null());
}

TEST(ChannelMessage, RefusesWhatTheBridgeNeverSends) {
  for (const char* text : {"", "null", "[]", "\"x\"", "{", R"({"cmd":"x"})", R"({"id":"1","cmd":"x"})",
                           R"({"id":1.5,"cmd":"x"})", R"({"id":1,"cmd":5})", R"({"id":1})",
                           R"({"id":1,"cmd":"x","bytes":"***"})", R"({"id":1,"cmd":"x","bytes":[1]})"}) {
    EXPECT_FALSE(fw::parse_channel_message(text)) << text;
  }
}

TEST(ChannelMessage, AnswerEnvelope) {
  EXPECT_EQ(fw::channel_answer(4, true, R"({"status":204,"body":""})"),
            R"({"id":4,"ok":true,"value":{"status":204,"body":""}})");
  EXPECT_EQ(fw::channel_answer(-1, false, R"("Command x not found")"),
            R"({"id":-1,"ok":false,"value":"Command x not found"})");
}

}  // namespace
