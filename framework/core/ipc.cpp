/*
 * Implements the one-shot resolver and the argument readers. Every InvokeResolver copy shares one
 * State, whose atomic flag lets only the first answer through to the sink. Its destructor rejects
 * a call that nobody answered.
 */
#include "core/ipc.hpp"

#include <atomic>

namespace fw {

struct InvokeResolver::State {
  Sink sink;
  std::atomic<bool> answered{false};

  void answer(bool ok, std::string text) {
    // exchange sets the flag and returns the old value atomically, so two threads answering at
    // once cannot both reach the sink.
    if (answered.exchange(true)) return;
    sink(ok, std::move(text));
  }
  ~State() {
    // Runs when the last copy goes away, on whichever thread drops it.
    if (!answered.load()) sink(false, Json("the command ended without an answer").dump());
  }
};

InvokeResolver::InvokeResolver(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

namespace {
// Invalid UTF-8 in a text becomes U+FFFD rather than failing the answer.
std::string to_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
}  // namespace

void InvokeResolver::resolve(const Json& value) const { state_->answer(true, to_text(value)); }
void InvokeResolver::resolve_json_text(std::string json_text) const {
  state_->answer(true, std::move(json_text));
}
void InvokeResolver::reject(const Json& value) const { state_->answer(false, to_text(value)); }
bool InvokeResolver::answered() const { return state_->answered.load(); }

std::string invalid_args_message(std::string_view key, std::string_view command,
                                 std::string_view reason) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += reason;
  return out;
}

Result<const Json*> find_arg(const Invoke& call, std::string_view key) {
  // A byte body has no keys at all, so any key lookup on it fails with its own reason.
  if (std::holds_alternative<Bytes>(call.body)) {
    return make_error("command " + call.command + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
  }
  const Json& args = std::get<Json>(call.body);
  // Args that are not an object, such as an array or a number, report the key as missing.
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) return &*it;
  }
  return make_error("command " + call.command + " missing required key " + std::string(key));
}

Result<std::string> read_string_arg(const Invoke& call, std::string_view key) {
  auto found = find_arg(call, key);
  // The reason from find_arg is wrapped here, so the caller gets the full rejection text.
  if (!found) return make_error(invalid_args_message(key, call.command, found.error().message));
  const Json& value = **found;
  if (!value.is_string()) {
    return make_error(invalid_args_message(key, call.command, invalid_type_message(value, "a string")));
  }
  return value.get<std::string>();
}

}  // namespace fw
