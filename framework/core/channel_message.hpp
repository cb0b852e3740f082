// One message of the page's command channel as the bridge script posts it:
// {"id": N, "cmd": "name", "args": <JSON>} or {"id": N, "cmd": "name", "bytes": "<base64>"}.
// Every message the page can post gets exactly one reply.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/ipc.hpp"

namespace fw {

struct ChannelMessage {
  Json id;  // an integer, answered exactly as sent
  std::string command;
  InvokeBody body;  // absent "args" means an empty object
};

// A message that names its call but cannot be carried out (no command name,
// a name that is not a string, a byte body that is not base64): the call is
// rejected at once with `reason`.
struct RefusedChannelMessage {
  Json id;
  std::string reason;
};

// A text that names no call: not JSON, not an object, no integer id.
struct UnreadableChannelMessage {
  std::string reason;
};

using DecodedChannelMessage = std::variant<ChannelMessage, RefusedChannelMessage, UnreadableChannelMessage>;

// Escapes of lone surrogates read as U+FFFD, so such a text still makes its call.
DecodedChannelMessage decode_channel_message(std::string_view text);

// The envelope the bridge hands back: {"id":N,"ok":true|false,"value":<value_json>}.
std::string channel_answer(const Json& id, bool ok, const std::string& value_json);

// The one reply to a posted text: an answer envelope for the page's core
// script, or, for a text that names no call, the reason it was not read
// (the bridge rejects the page's call itself).
struct ChannelReply {
  bool answered = false;
  std::string text;
};

// Decodes `text` into a call whose resolver replies through `reply`, or
// replies at once when there is no call to make. Either way `reply` runs
// exactly once (for a call: from whichever thread answers it).
std::optional<Invoke> open_channel_call(std::string_view text, std::string window_label,
                                        std::function<void(ChannelReply)> reply);

}  // namespace fw
