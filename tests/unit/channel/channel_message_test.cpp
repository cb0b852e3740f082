// Decoding the bridge's messages and writing its answers: every text the page
// can post gets exactly one reply.
#include <gtest/gtest.h>

#include "core/channel_message.hpp"
#include "core/surrogate_escapes.hpp"

namespace {

using fw::Json;

// Unwraps a decoded message that must be a call; for any other alternative it records a failure
// and returns an empty message, so the checks that follow fail instead of reading a missing value.
fw::ChannelMessage as_call(fw::DecodedChannelMessage decoded) {
  auto* call = std::get_if<fw::ChannelMessage>(&decoded);
  EXPECT_NE(call, nullptr);
  return call ? std::move(*call) : fw::ChannelMessage{};
}

TEST(ChannelMessage, DecodesWhatTheBridgeSends) {
  // The args object is kept whole as the JSON alternative of the body.
  auto m = as_call(fw::decode_channel_message(R"({"id":7,"cmd":"open_url","args":{"url":"https://x/"}})"));
  EXPECT_EQ(m.id, 7);
  EXPECT_EQ(m.command, "open_url");
  EXPECT_EQ(std::get<Json>(m.body), Json::parse(R"({"url":"https://x/"})"));

  // A bytes field is base64 text decoded into the Bytes alternative: AQID gives 1, 2, 3.
  auto bytes = as_call(fw::decode_channel_message(R"({"id":1,"cmd":"c","bytes":"AQID"})"));
  EXPECT_EQ(std::get<fw::Bytes>(bytes.body), (fw::Bytes{1, 2, 3}));

  // A missing args becomes an empty object, while an explicit null below stays null.
  auto no_args = as_call(fw::decode_channel_message(R"({"id":2,"cmd":"app_version"})"));
  EXPECT_EQ(std::get<Json>(no_args.body), Json::object());

  auto null_args = as_call(fw::decode_channel_message(R"({"id":3,"cmd":"x","args":null})"));
  EXPECT_TRUE(std::get<Json>(null_args.body).is_null());
}

// What JSON.stringify writes for a string with a lone surrogate reads as
// U+FFFD, as TextEncoder turns it; pairs and escaped backslashes stay.
TEST(ChannelMessage, LoneSurrogatesReadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* escaped;
    std::string read;
  } cases[] = {
      {R"(cut \ud83d)", "cut " + fffd},
      {R"(\ud800)", fffd},
      {R"(app_version\udc00)", "app_version" + fffd},
      {R"(\uDBFF\uDBFF\uDC00)", fffd + "\xF4\x8F\xB0\x80"},
      {R"(\udc00\ud800)", fffd + fffd},
      {R"(\ud83d\ude00 kept)", "\xF0\x9F\x98\x80 kept"},
      {R"(\\ud800 is text)", "\\ud800 is text"},
      {R"(\\\ud800)", "\\" + fffd},
      {R"(\u20b9 \n)", "\xE2\x82\xB9 \n"},
  };
  // Each escaped text goes both into the command name and into an args field, and both must read
  // the same after decoding.
  for (const auto& c : cases) {
    std::string text = std::string(R"({"id":1,"cmd":")") + c.escaped + R"(","args":{"note":")" + c.escaped + R"("}})";
    auto m = as_call(fw::decode_channel_message(text));
    EXPECT_EQ(m.command, c.read) << c.escaped;
    EXPECT_EQ(std::get<Json>(m.body)["note"], c.read) << c.escaped;
  }
  // Gives a false result when nothing needs replacing: a valid pair, an escaped backslash followed
  // by plain text, and an ordinary escape.
  EXPECT_FALSE(fw::replace_lone_surrogate_escapes(R"({"id":1,"cmd":"\ud83d\ude00\\ud800\u0041"})"));
  // Works on raw text, so it still replaces an escape in JSON that is cut off right after it.
  EXPECT_EQ(fw::replace_lone_surrogate_escapes(R"(["\ud800)"), R"(["\ufffd)");
}

TEST(ChannelMessage, EveryTextGetsExactlyOneReply) {
  struct Case {
    std::string text;
    // Call opens a call; Refused gets an answered error reply carrying id 1; Unreadable, such as a
    // missing, string, fractional or non-UTF-8 field, still gets one reply, marked as not
    // answered.
    enum { Call, Refused, Unreadable } kind;
    std::string reason;  // for a refusal: the rejection text
  } cases[] = {
      {R"({"id":1,"cmd":"app_version","args":{}})", Case::Call, ""},
      {R"({"id":1,"cmd":5})", Case::Refused, "invalid command name: invalid type: integer `5`, expected a string"},
      {R"({"id":1,"cmd":null,"args":{}})", Case::Refused, "invalid command name: invalid type: null, expected a string"},
      {R"({"id":1,"cmd":["x"]})", Case::Refused, "invalid command name: invalid type: sequence, expected a string"},
      {R"({"id":1,"args":{}})", Case::Refused, "invalid command name: the call names none"},
      {R"({"id":1,"cmd":"x","bytes":"***"})", Case::Refused, "invalid bytes payload: the data is not valid base64"},
      {R"({"id":1,"cmd":"x","bytes":[1]})", Case::Refused,
       "invalid bytes payload: invalid type: sequence, expected a base64 string"},
      {"", Case::Unreadable, ""},
      {"{", Case::Unreadable, ""},
      {"null", Case::Unreadable, ""},
      {"[]", Case::Unreadable, ""},
      {"\"x\"", Case::Unreadable, ""},
      {R"({"cmd":"x"})", Case::Unreadable, ""},
      {R"({"id":"1","cmd":"x"})", Case::Unreadable, ""},
      {R"({"id":1.5,"cmd":"x"})", Case::Unreadable, ""},
      {"{\"id\":1,\"cmd\":\"\xff\"}", Case::Unreadable, ""},
  };
  for (const auto& c : cases) {
    std::vector<fw::ChannelReply> replies;
    auto call = fw::open_channel_call(c.text, "main", [&replies](fw::ChannelReply r) { replies.push_back(r); });
    EXPECT_EQ(call.has_value(), c.kind == Case::Call) << c.text;
    if (call) {
      EXPECT_EQ(call->window_label, "main");
      // The call is resolved, then rejected, then dropped; only the first of these settles it,
      // which is why exactly one reply is expected.
      call->resolver.resolve("2.0.0");
      call->resolver.reject("late");
      call.reset();
    }
    ASSERT_EQ(replies.size(), 1u) << c.text;
    EXPECT_EQ(replies[0].answered, c.kind != Case::Unreadable) << c.text;
    if (c.kind == Case::Call) {
      EXPECT_EQ(replies[0].text, R"({"id":1,"ok":true,"value":"2.0.0"})");
    } else if (c.kind == Case::Refused) {
      // A refusal is an error answer for id 1 whose value is the reason written as a JSON string.
      EXPECT_EQ(replies[0].text, fw::channel_answer(1, false, Json(c.reason).dump()));
    } else {
      // Even an unreadable text gets a non-empty reply text, although answered is false.
      EXPECT_FALSE(replies[0].text.empty());
    }
  }
}

TEST(ChannelMessage, ACallDroppedUnansweredIsStillAnswered) {
  int replies = 0;
  std::string text;
  auto call = fw::open_channel_call(R"({"id":9,"cmd":"x"})", "main", [&](fw::ChannelReply r) {
    ++replies;
    text = r.text;
  });
  ASSERT_TRUE(call);
  // Destroying the call without settling it still sends an error answer with the call's id.
  call.reset();
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(text, R"({"id":9,"ok":false,"value":"the command ended without an answer"})");
}

TEST(ChannelMessage, TheIdIsAnsweredAsSent) {
  // Each id must come back as the same literal text, including twenty-digit and negative ids, so
  // the answer copies the id as written.
  for (const char* id : {"18446744073709551615", "9007199254740993", "-9223372036854775808", "0", "-1"}) {
    std::string answer;
    auto call = fw::open_channel_call(std::string(R"({"id":)") + id + R"(,"cmd":"x"})", "main",
                                      [&answer](fw::ChannelReply r) { answer = r.text; });
    ASSERT_TRUE(call) << id;
    call->resolver.resolve(nullptr);
    EXPECT_EQ(answer, std::string(R"({"id":)") + id + R"(,"ok":true,"value":null})");
  }
}

TEST(ChannelMessage, AnswerEnvelope) {
  // channel_answer splices the value text in unchanged, so callers must pass valid JSON, such as
  // the quoted string in the second case.
  EXPECT_EQ(fw::channel_answer(4, true, R"({"status":204,"body":""})"),
            R"({"id":4,"ok":true,"value":{"status":204,"body":""}})");
  EXPECT_EQ(fw::channel_answer(-1, false, R"("Command x not found")"),
            R"({"id":-1,"ok":false,"value":"Command x not found"})");
}

}  // namespace
