// One message of the page's command channel as the bridge script posts it:
// {"id": N, "cmd": "name", "args": <JSON>} or {"id": N, "cmd": "name", "bytes": "<base64>"}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ipc.hpp"

namespace fw {

struct ChannelMessage {
  std::int64_t id = 0;
  std::string command;
  InvokeBody body;  // absent "args" means an empty object
};

// Nothing for a message the bridge would never send (not an object, no
// integer id, no string command, bytes that are not base64).
std::optional<ChannelMessage> parse_channel_message(std::string_view text);

// The envelope the bridge hands back: {"id":N,"ok":true|false,"value":<value_json>}.
std::string channel_answer(std::int64_t id, bool ok, const std::string& value_json);

}  // namespace fw
