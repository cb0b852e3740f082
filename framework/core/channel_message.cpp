/*
 * Turns a posted channel text into either a call or a one-time reply. decode_channel_message sorts
 * the text into a call, a refusal or an unreadable text. open_channel_call turns each outcome into
 * an Invoke or an immediate reply, and channel_answer writes the envelope that every answered
 * reply carries.
 */
#include "core/channel_message.hpp"

#include "core/base64.hpp"
#include "core/surrogate_escapes.hpp"

namespace fw {

DecodedChannelMessage decode_channel_message(std::string_view raw) {
  auto repaired = replace_lone_surrogate_escapes(raw);
  // Parsing with exceptions off yields a discarded value for text that is not JSON, which the next
  // line reports.
  Json message = Json::parse(repaired ? std::string_view(*repaired) : raw, nullptr, false);
  if (message.is_discarded()) return UnreadableChannelMessage{"the message is not JSON text"};
  if (!message.is_object()) return UnreadableChannelMessage{"the message is not a JSON object"};
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer())
    return UnreadableChannelMessage{"the message has no integer id"};

  // From here on the id is known, so failures become refusals the page's call can be rejected
  // with, rather than unreadable texts.
  auto cmd = message.find("cmd");
  if (cmd == message.end()) return RefusedChannelMessage{*id, "invalid command name: the call names none"};
  if (!cmd->is_string())
    return RefusedChannelMessage{*id, "invalid command name: " + invalid_type_message(*cmd, "a string")};
  ChannelMessage out;
  out.id = *id;
  out.command = cmd->get<std::string>();
  out.body = Json::object();
  // A "bytes" member wins over "args"; with neither, the body stays the empty object set above.
  if (auto bytes = message.find("bytes"); bytes != message.end()) {
    if (!bytes->is_string())
      return RefusedChannelMessage{*id, "invalid bytes payload: " + invalid_type_message(*bytes, "a base64 string")};
    auto raw_bytes = decode_base64(bytes->get_ref<const std::string&>());
    if (!raw_bytes) return RefusedChannelMessage{*id, "invalid bytes payload: the data is not valid base64"};
    out.body = std::move(*raw_bytes);
  } else if (auto args = message.find("args"); args != message.end()) {
    out.body = std::move(*args);
  }
  return out;
}

std::string channel_answer(const Json& id, bool ok, const std::string& value_json) {
  // The value is already JSON text; appended without another copy of its own.
  std::string out;
  out.reserve(value_json.size() + 48);
  out += "{\"id\":";
  out += id.dump();
  out += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  out += value_json;
  out += '}';
  return out;
}

std::optional<Invoke> open_channel_call(std::string_view text, std::string window_label,
                                        std::function<void(ChannelReply)> reply) {
  DecodedChannelMessage decoded = decode_channel_message(text);
  if (auto* unreadable = std::get_if<UnreadableChannelMessage>(&decoded)) {
    reply(ChannelReply{false, std::move(unreadable->reason)});
    return std::nullopt;
  }
  // Moves `reply` into the resolver, so it may be called only once; each path below calls it at
  // most once.
  auto answer_to = [&reply](Json id) {
    return InvokeResolver([reply = std::move(reply), id = std::move(id)](bool ok, std::string json) {
      reply(ChannelReply{true, channel_answer(id, ok, json)});
    });
  };
  if (auto* refused = std::get_if<RefusedChannelMessage>(&decoded)) {
    // The temporary resolver answers here, so its destruction right after finds the call answered
    // and sends nothing more.
    answer_to(std::move(refused->id)).reject(refused->reason);
    return std::nullopt;
  }
  auto& message = std::get<ChannelMessage>(decoded);
  return Invoke{std::move(message.command), std::move(message.body), answer_to(std::move(message.id)),
                std::move(window_label)};
}

}  // namespace fw
