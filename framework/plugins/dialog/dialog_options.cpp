/*
 * Turns the page's JSON options for the dialog plugin's open and save commands into chooser
 * requests, and the chooser's picks back into JSON answers. common reads the keys both commands
 * share (title, filters, defaultPath, canCreateDirectories) through the text and flag helpers,
 * where a missing or null key takes its default; parse_open_options then adds multiple, directory
 * and recursive. An error carries the key and what was expected, and the first bad key ends
 * parsing.
 */
#include "plugins/dialog/dialog_options.hpp"

namespace fw::dialog {
namespace {

Result<bool> flag(const Json& options, const char* key, bool fallback) {
  auto it = options.find(key);
  // Missing and null mean the same, so {"multiple": null} acts like leaving the key out.
  if (it == options.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) return make_error(std::string(key) + ": " + invalid_type_message(*it, "a boolean"));
  return it->get<bool>();
}

Result<std::string> text(const Json& options, const char* key) {
  auto it = options.find(key);
  if (it == options.end() || it->is_null()) return std::string();
  if (!it->is_string()) return make_error(std::string(key) + ": " + invalid_type_message(*it, "a string"));
  return it->get<std::string>();
}

Result<std::vector<FileFilter>> filters(const Json& options) {
  std::vector<FileFilter> out;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return out;
  if (!it->is_array()) return make_error("filters: " + invalid_type_message(*it, "a sequence"));
  for (const Json& f : *it) {
    if (!f.is_object()) return make_error("filters: " + invalid_type_message(f, "a filter {name, extensions}"));
    FileFilter filter;
    auto name = text(f, "name");
    if (!name) return make_error("filters: " + name.error().message);
    filter.name = std::move(*name);
    auto ext = f.find("extensions");
    // Unlike name, extensions is required: {"name": "Images"} fails with "filters: extensions:
    // missing".
    if (ext == f.end() || !ext->is_array())
      return make_error("filters: extensions: " + (ext == f.end() ? std::string("missing") : invalid_type_message(*ext, "a sequence")));
    for (const Json& e : *ext) {
      if (!e.is_string()) return make_error("filters: extensions: " + invalid_type_message(e, "a string"));
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

Result<FileDialogRequest> common(const Json& raw) {
  // Null options count as an empty map, so every default applies.
  const Json options = raw.is_null() ? Json::object() : raw;
  if (!options.is_object()) return make_error(invalid_type_message(options, "a map"));
  FileDialogRequest r;
  auto title = text(options, "title");
  if (!title) return title.take_error();
  r.title = std::move(*title);
  auto f = filters(options);
  if (!f) return f.take_error();
  r.filters = std::move(*f);
  auto path = text(options, "defaultPath");
  if (!path) return path.take_error();
  r.default_path = std::move(*path);
  auto create = flag(options, "canCreateDirectories", true);
  if (!create) return create.take_error();
  r.can_create_directories = *create;
  return r;
}

}  // namespace

Result<OpenRequest> parse_open_options(const Json& options) {
  auto base = common(options);
  if (!base) return base.take_error();
  // The base defaults give a single-file OpenFiles chooser that is not recursive.
  OpenRequest out{std::move(*base), false};
  // Here options is either null, which keeps those defaults, or an object, since common refused
  // anything else.
  if (!options.is_object()) return out;
  auto multiple = flag(options, "multiple", false);
  if (!multiple) return multiple.take_error();
  auto directory = flag(options, "directory", false);
  if (!directory) return directory.take_error();
  auto recursive = flag(options, "recursive", false);
  if (!recursive) return recursive.take_error();
  out.dialog.multiple = *multiple;
  // directory picks folders instead of files; multiple applies to either kind.
  out.dialog.kind = *directory ? ChooserKind::OpenFolders : ChooserKind::OpenFiles;
  out.recursive = *recursive;
  return out;
}

Result<FileDialogRequest> parse_save_options(const Json& options) {
  auto r = common(options);
  if (r) r->kind = ChooserKind::Save;
  return r;
}

Json open_answer(const std::optional<std::vector<std::string>>& picked, bool multiple) {
  // An empty pick is answered like a cancel.
  if (!picked || picked->empty()) return nullptr;
  // With multiple set the answer is a list even for one path, such as ["/a"]; otherwise only the
  // first path is sent.
  if (multiple) return Json(*picked);
  return Json(picked->front());
}

Json save_answer(const std::optional<std::vector<std::string>>& picked) {
  if (!picked || picked->empty()) return nullptr;
  return Json(picked->front());
}

}  // namespace fw::dialog
