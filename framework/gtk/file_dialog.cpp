// GtkFileChooserNative: the desktop portal's chooser where one is in use and
// GTK's own dialog elsewhere.
#include "gtk/file_dialog.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "encoding/ascii.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {
namespace {

struct Pending {
  gtk::GObjectPtr<GtkFileChooserNative> chooser;
  FileDialogDone done;
};

// The chooser is modal for the window the user is working in.
GtkWindow* parent_window() {
  // Visible toplevels only. The active one wins. Otherwise it is the first visible one in the
  // list, and with none visible the chooser gets no parent.
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = toplevels; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (gtk_window_get_window_type(w) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
    if (gtk_window_is_active(w)) {
      found = w;
      break;
    }
    if (!found) found = w;
  }
  // The list holds no references to the windows, so freeing it leaves them untouched.
  g_list_free(toplevels);
  return found;
}

// "csv" -> "*.[cC][sS][vV]": GTK 3's patterns are case-sensitive.
std::string extension_pattern(const std::string& ext) {
  // An empty extension or "*" matches every file, so no "*." prefix is added.
  if (ext == "*" || ext.empty()) return "*";
  std::string out = "*.";
  for (char c : ext) {
    if (fw::ascii::is_alpha(c)) {
      out += '[';
      out += fw::ascii::lower(c);
      out += fw::ascii::upper(c);
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      out += '[';
      out += c;
      out += ']';
    } else {
      // Digits and other characters pass through, so "mp3" gives "*.[mM][pP]3".
      out += c;
    }
  }
  return out;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
    std::string shown = f.name;
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
      // With no name, the filter is shown as its extensions: {"png", "jpg"} gives "*.png, *.jpg".
      if (f.name.empty()) shown += (shown.empty() ? "*." : ", *.") + ext;
    }
    gtk_file_filter_set_name(filter, shown.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& request) {
  const std::string& path = request.default_path;
  if (path.empty()) return;
  // A folder path opens the chooser in that folder, with nothing selected.
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  gtk::GCharPtr dir(g_path_get_dirname(path.c_str()));
  gtk::GCharPtr base(g_path_get_basename(path.c_str()));
  // The slash is required because a bare name like "out.txt" has "." as its dirname, which would
  // always pass the folder test.
  bool has_dir = path.find('/') != std::string::npos && g_file_test(dir.get(), G_FILE_TEST_IS_DIR);
  // Save opens in the folder if it exists and fills in the base name, even when the file does not
  // exist yet.
  if (request.kind == ChooserKind::Save) {
    if (has_dir) gtk_file_chooser_set_current_folder(chooser, dir.get());
    gtk_file_chooser_set_current_name(chooser, base.get());
  } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  } else if (has_dir) {
    gtk_file_chooser_set_current_folder(chooser, dir.get());
  }
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // This takes back the Pending released in show_file_dialog, so it and its chooser reference are
  // freed when this returns.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::optional<std::vector<std::string>> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      // Only local files have a path; anything else cannot be written anyway.
      if (gtk::GCharPtr path{g_file_get_path(G_FILE(f->data))}) paths.emplace_back(path.get());
    }
    g_slist_free_full(files, g_object_unref);
    // An accept with no local paths reports the same as a cancel: nullopt.
    if (!paths.empty()) picked = std::move(paths);
  }
  // The handler goes before the dialog is destroyed, so no further response can reach this
  // Pending, which is freed on return.
  g_signal_handlers_disconnect_by_data(dialog, data);
  gtk_native_dialog_destroy(dialog);
  // The callback runs last, after the dialog is torn down.
  pending->done(std::move(picked));
}

}  // namespace

void show_file_dialog(const FileDialogRequest& request, FileDialogDone done) {
  // Every kind other than Save and OpenFolders gets an open-file chooser.
  GtkFileChooserAction action = request.kind == ChooserKind::Save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.kind == ChooserKind::OpenFolders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* fallback_title = request.kind == ChooserKind::Save          ? "Save File"
                               : request.kind == ChooserKind::OpenFolders ? "Open Folder"
                                                                          : "Open File";
  const char* accept = request.kind == ChooserKind::Save          ? "_Save"
                       : request.kind == ChooserKind::OpenFolders ? "_Select"
                                                                  : "_Open";
  auto pending = std::make_unique<Pending>();
  // A non-empty request title wins; otherwise the kind's own title is used.
  pending->chooser.reset(gtk_file_chooser_native_new(request.title.empty() ? fallback_title : request.title.c_str(),
                                                     parent_window(), action, accept, "_Cancel"));
  pending->done = std::move(done);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->chooser.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->chooser.get()), TRUE);
  // Local-only matches on_response, which keeps only files that have a path.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, request.can_create_directories);
  // Save gets overwrite confirmation, while multiple selection applies only to the open kinds.
  if (request.kind == ChooserKind::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  else gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  add_filters(chooser, request.filters);
  apply_default_path(chooser, request);

  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(pending->chooser.get());
  // Ownership of Pending passes to the signal data, and on_response frees it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
  gtk_native_dialog_show(dialog);
}

}  // namespace fw::gtk
