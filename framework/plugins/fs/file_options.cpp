/*
 * Checks the file plugin's JSON options and turns them into open(2) flags and a creation mode.
 * open_flags and write_file_flags both take null as an empty map, refuse baseDir, read booleans
 * through flag (missing or null means the default) and end with mode. open_flags also checks that
 * the access options fit together before it builds the flags; write_file_flags always writes.
 */
#include "plugins/fs/file_options.hpp"

#include <fcntl.h>

#include <string>

namespace fw::fs {
namespace {

Result<bool> flag(const Json& options, const char* key, bool fallback) {
  auto it = options.find(key);
  if (it == options.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) return make_error(std::string("option ") + key + ": " + invalid_type_message(*it, "a boolean"));
  return it->get<bool>();
}

Result<void> common_checks(const Json& options) {
  // Any non-null baseDir is refused; paths must be given absolute.
  if (options.contains("baseDir") && !options["baseDir"].is_null())
    return make_error("option baseDir: base directories are not supported, give an absolute path");
  return {};
}

Result<unsigned> mode(const Json& options) {
  auto it = options.find("mode");
  // The default 0666 is then trimmed by the umask, often to 0644.
  if (it == options.end() || it->is_null()) return 0666u;
  // The range allows the special bits, which the mask then drops: 0o4755 becomes 0755.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 07777)
    return make_error("option mode: " + invalid_type_message(*it, "file permission bits (0 to 0o7777)"));
  // Permission bits only: the page never makes a set-user-id, set-group-id
  // or sticky file.
  return static_cast<unsigned>(it->get<std::int64_t>()) & 0777u;
}

}  // namespace

Result<OpenFlags> open_flags(const Json& raw) {
  const Json options = raw.is_null() ? Json::object() : raw;
  if (!options.is_object()) return make_error("options: " + invalid_type_message(options, "a map"));
  if (auto r = common_checks(options); !r) return r.take_error();
  bool set[6];
  const char* keys[6] = {"read", "write", "append", "truncate", "create", "createNew"};
  for (int i = 0; i < 6; ++i) {
    auto v = flag(options, keys[i], false);
    if (!v) return v.take_error();
    set[i] = *v;
  }
  auto [read, write, append, truncate, create, create_new] = std::tuple(set[0], set[1], set[2], set[3], set[4], set[5]);
  // With no access option at all the file opens read-only, so {} gives O_RDONLY.
  if (!read && !write && !append && !truncate && !create && !create_new) read = true;
  bool writes = write || append;
  // {create: true} alone fails here; {write: true, create: true} passes.
  if ((truncate || create || create_new) && !writes)
    return make_error("options: truncate, create and createNew need write or append");
  if (truncate && append) return make_error("options: truncate and append cannot be combined");
  if (!read && !writes) return make_error("options: the file must be opened for reading or writing");
  OpenFlags out;
  // Read with write or append gives O_RDWR, so {read, append} becomes O_RDWR | O_APPEND.
  out.flags = read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (append) out.flags |= O_APPEND;
  if (truncate) out.flags |= O_TRUNC;
  // createNew wins over create, and O_EXCL makes the open fail when the file exists.
  if (create_new) out.flags |= O_CREAT | O_EXCL;
  else if (create) out.flags |= O_CREAT;
  auto m = mode(options);
  if (!m) return m.take_error();
  out.mode = *m;
  return out;
}

Result<OpenFlags> write_file_flags(const Json& raw) {
  const Json options = raw.is_null() ? Json::object() : raw;
  if (!options.is_object()) return make_error("options: " + invalid_type_message(options, "a map"));
  if (auto r = common_checks(options); !r) return r.take_error();
  auto append = flag(options, "append", false);
  if (!append) return append.take_error();
  auto create = flag(options, "create", true);
  if (!create) return create.take_error();
  auto create_new = flag(options, "createNew", false);
  if (!create_new) return create_new.take_error();
  OpenFlags out;
  // create defaults to true here, so {} gives O_WRONLY | O_TRUNC | O_CREAT; append takes the place
  // of truncation.
  out.flags = O_WRONLY | (*append ? O_APPEND : O_TRUNC);
  if (*create_new) out.flags |= O_CREAT | O_EXCL;
  else if (*create) out.flags |= O_CREAT;
  auto m = mode(options);
  if (!m) return m.take_error();
  out.mode = *m;
  return out;
}

}  // namespace fw::fs
