/*
 * Serves the file plugin's writing commands. Setup stores an FsState, with its open files and the
 * placeholders read once, beside an empty GrantedPaths. Every command builds a PathScope from the
 * call's scope records and runs check_path before it opens anything. open files a descriptor under
 * the calling window and answers with a resource id, which write later looks up under the same
 * window. page_ended drops a window's files, and answer turns each command's Result into a resolve
 * or a reject.
 */
#include "plugins/fs/plugin.hpp"

#include <string>

#include "core/granted_paths.hpp"
#include "core/base64.hpp"
#include "plugins/fs/file_io.hpp"
#include "plugins/fs/file_options.hpp"
#include "plugins/fs/open_files.hpp"
#include "plugins/fs/path_scope.hpp"

namespace fw::fs {
namespace {

struct FsState {
  OpenFiles files;
  std::vector<Placeholders> placeholders;
};

// An optional argument: null when the page left it out.
Result<const Json*> optional_arg(const Invoke& call, std::string_view key) {
  // A body of raw bytes has no named arguments, so a missing key is an error there. Otherwise a
  // missing key gives this static null, which the option parsers then receive.
  static const Json null_value;
  auto found = find_arg(call, key);
  if (found) return *found;
  if (std::holds_alternative<Bytes>(call.body))
    return make_error(invalid_args_message(key, call.command, found.error().message));
  return &null_value;
}

Result<Bytes> read_base64_arg(const Invoke& call, std::string_view key) {
  auto text = read_string_arg(call, key);
  if (!text) return text.take_error();
  auto bytes = decode_base64(*text);
  if (!bytes) return make_error(invalid_args_message(key, call.command, "the data is not valid base64"));
  return std::move(*bytes);
}

Result<std::string> checked_path(const PluginCall& pc, const Invoke& call) {
  auto path = read_string_arg(call, "path");
  if (!path) return path.take_error();
  const FsState* state = pc.app.plugin_state().try_get<FsState>();
  if (!state) return make_error("the file plugin is not set up");
  // The scope is rebuilt on every call from that call's records, so no scope outlives its call.
  PathScope scope = PathScope::from_records(pc.scopes, state->placeholders);
  // When no GrantedPaths is stored, a null pointer goes through and only the scope's entries
  // count.
  return check_path(*path, scope, pc.app.plugin_state().try_get<GrantedPaths>());
}

Result<Json> write_whole_file(const PluginCall& pc, const Invoke& call, bool text) {
  auto resolved = checked_path(pc, call);
  if (!resolved) return resolved.take_error();
  Bytes data;
  if (text) {
    auto s = read_string_arg(call, "data");
    if (!s) return s.take_error();
    // Text data is written as its bytes, unchanged.
    data.assign(s->begin(), s->end());
  } else {
    auto b = read_base64_arg(call, "data");
    if (!b) return b.take_error();
    data = std::move(*b);
  }
  auto options = optional_arg(call, "options");
  if (!options) return options.take_error();
  auto flags = write_file_flags(**options);
  if (!flags) return make_error(invalid_args_message("options", call.command, flags.error().message));
  // The resolved path from check_path is opened, not the path as sent.
  auto file = open_regular_file(*resolved, *flags);
  if (!file) return file.take_error();
  if (auto w = write_all(file->get(), data.data(), data.size(), *resolved); !w) return w.take_error();
  return Json(nullptr);
}

Result<Json> open_file(const PluginCall& pc, const Invoke& call) {
  auto resolved = checked_path(pc, call);
  if (!resolved) return resolved.take_error();
  auto options = optional_arg(call, "options");
  if (!options) return options.take_error();
  auto flags = open_flags(**options);
  if (!flags) return make_error(invalid_args_message("options", call.command, flags.error().message));
  FsState* state = pc.app.plugin_state().try_get<FsState>();
  if (!state) return make_error("the file plugin is not set up");
  // Room under the window is checked before the file is opened, so a window at its limit opens
  // nothing.
  if (auto room = state->files.room_for(call.window_label); !room) return room.take_error();
  auto file = open_regular_file(*resolved, *flags);
  if (!file) return file.take_error();
  // The id is filed under the window's label, so a lookup from another window does not find it.
  auto rid = state->files.add(call.window_label, OpenFile{std::move(*file), *resolved});
  if (!rid) return rid.take_error();
  return Json(*rid);
}

Result<Json> write_open_file(const PluginCall& pc, const Invoke& call) {
  auto rid = find_arg(call, "rid");
  if (!rid) return make_error(invalid_args_message("rid", call.command, rid.error().message));
  // A negative or fractional id is refused here, before the data is decoded.
  if (!(*rid)->is_number_unsigned())
    return make_error(invalid_args_message("rid", call.command, invalid_type_message(**rid, "a resource id")));
  auto data = read_base64_arg(call, "data");
  if (!data) return data.take_error();
  FsState* state = pc.app.plugin_state().try_get<FsState>();
  // A missing plugin state, an unknown id and an id of another window all give the same invalid-id
  // message.
  auto file = state ? state->files.find(call.window_label, (*rid)->get<std::uint64_t>()) : nullptr;
  if (!file) return make_error("resource id " + (*rid)->dump() + " is invalid");
  if (auto w = write_all(file->fd.get(), data->data(), data->size(), file->path); !w) return w.take_error();
  // The answer is the count of decoded bytes written.
  return Json(data->size());
}

Result<Json> write_binary_file(const PluginCall& pc, const Invoke& call) { return write_whole_file(pc, call, false); }
Result<Json> write_text_file(const PluginCall& pc, const Invoke& call) { return write_whole_file(pc, call, true); }

// A command that answers at once with its result or its error's text.
template <Result<Json> (*Command)(const PluginCall&, const Invoke&)>
void answer(const PluginCall& pc, Invoke call) {
  Result<Json> result = Command(pc, call);
  if (result) call.resolver.resolve(std::move(*result));
  else call.resolver.reject(result.error().message);
}

}  // namespace

fw::Plugin fs_plugin() {
  fw::Plugin plugin;
  plugin.name = "fs";
  plugin.setup = [](const AppHandle& app, const Json&) {
    // The placeholders are read here, once, and every later call reuses them.
    app.plugin_state().manage(FsState{OpenFiles{}, current_placeholders()});
    app.plugin_state().manage(GrantedPaths{});
  };
  plugin.commands = {
      {"write_file", answer<write_binary_file>},
      {"write_text_file", answer<write_text_file>},
      {"open", answer<open_file>},
      {"write", answer<write_open_file>},
  };
  // Files the ended page left open are released with its window.
  plugin.page_ended = [](const AppHandle& app, const std::string& window_label) {
    if (auto* state = app.plugin_state().try_get<FsState>()) state->files.release(window_label);
  };
  return plugin;
}

}  // namespace fw::fs
