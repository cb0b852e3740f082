// The page's command channel as the native side sees one call: its name, its
// arguments (JSON, or a raw byte body) and a one-shot answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_describe.hpp"
#include "core/result.hpp"

namespace fw {

using Bytes = std::vector<std::uint8_t>;
using InvokeBody = std::variant<Json, Bytes>;

// Answers one call exactly once, from any thread. Copies share the answer;
// the first resolve or reject wins. A call whose last copy is destroyed
// unanswered is rejected, so the page's promise never hangs on a lost call.
class InvokeResolver {
 public:
  // Receives the answer as JSON text: ok=true with the result, or ok=false
  // with the rejection value (a JSON string for every failure of this program).
  using Sink = std::function<void(bool ok, std::string json_text)>;

  explicit InvokeResolver(Sink sink);

  void resolve(const Json& value) const;
  // Resolves with JSON text the caller has written itself (its member order
  // is kept as written).
  void resolve_json_text(std::string json_text) const;
  void reject(const Json& value) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;       // exactly as the page sent it
  InvokeBody body;
  InvokeResolver resolver;
  std::string window_label;  // the window whose page sent the call
};

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_message(std::string_view key, std::string_view command,
                                 std::string_view reason);

// Finds the value under `key`: exact key, other keys ignored. The error's
// message is the reason alone ("command {} missing required key {}" or the
// bytes-payload text); callers wrap it with invalid_args_message.
Result<const Json*> find_arg(const Invoke& call, std::string_view key);

// Reads `key` as a JSON string; on failure the error's message is the whole
// rejection text "invalid args `key` for command `cmd`: reason".
Result<std::string> read_string_arg(const Invoke& call, std::string_view key);

}  // namespace fw
