#include "core/channel_message.hpp"

#include "core/base64.hpp"

namespace fw {

std::optional<ChannelMessage> parse_channel_message(std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto cmd = message.find("cmd");
  auto id = message.find("id");
  if (cmd == message.end() || !cmd->is_string() || id == message.end() || !id->is_number_integer())
    return std::nullopt;
  ChannelMessage out;
  out.id = id->get<std::int64_t>();
  out.command = cmd->get<std::string>();
  out.body = Json::object();
  if (auto bytes = message.find("bytes"); bytes != message.end()) {
    if (!bytes->is_string()) return std::nullopt;
    auto raw = decode_base64(bytes->get_ref<const std::string&>());
    if (!raw) return std::nullopt;
    out.body = std::move(*raw);
  } else if (auto args = message.find("args"); args != message.end()) {
    out.body = std::move(*args);
  }
  return out;
}

std::string channel_answer(std::int64_t id, bool ok, const std::string& value_json) {
  // The value is already JSON text; appended without another copy of its own.
  std::string out;
  out.reserve(value_json.size() + 48);
  out += "{\"id\":";
  out += std::to_string(id);
  out += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  out += value_json;
  out += '}';
  return out;
}

}  // namespace fw
