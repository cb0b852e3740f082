/*
 * Builds one scratch tree per process under the temporary folder (a home folder with a private
 * part and links leading out, and a folder outside home holding a picked file and a granted
 * folder), points HOME at it and removes it at exit. expand lets fuzz inputs name the tree's
 * folders by short markers. TreeWatch reports cheaply whether anything in the tree's folders
 * changed, so the costly snapshot and restore run only then. restore puts a folder back towards a
 * snapshot taken earlier, and finding ends the run with a message.
 */
#include "scratch_tree.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {
namespace fsys = std::filesystem;

// The lambda runs once, as a function-local static is initialized once, so every caller in the
// process shares one tree and one HOME setting.
const ScratchTree& ScratchTree::get() {
  static const ScratchTree tree = [] {
    ScratchTree t;
    // mkdtemp replaces the trailing XXXXXX in place, which is why it writes through tmpl.data() of
    // a mutable string.
    std::string tmpl = (fsys::temp_directory_path() / "kova-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) finding("cannot make the scratch folder");
    // canonical resolves any link in the temporary folder's own path, so every prefix built from
    // root is a plain resolved path.
    t.root = fsys::canonical(tmpl).string();
    t.home = t.root + "/home";
    t.outside = t.root + "/outside";
    t.picked = t.outside + "/picked.txt";
    t.granted_dir = t.outside + "/granted";
    t.priv = t.home + "/private";
    fsys::create_directories(t.home + "/docs");
    fsys::create_directories(t.priv);
    fsys::create_directories(t.granted_dir + "/sub");
    std::ofstream(t.home + "/docs/existing.txt") << "old";
    std::ofstream(t.outside + "/secret.txt") << "secret";
    // Each link is a road a path check must handle: link-out leads from home to outside,
    // secret-link.txt to a file outside, dangling.txt to a file that does not exist, private-link
    // into the denied part, and link-in from outside back into home/docs.
    fsys::create_directory_symlink(t.outside, t.home + "/link-out");
    fsys::create_symlink(t.outside + "/secret.txt", t.home + "/secret-link.txt");
    fsys::create_symlink(t.outside + "/missing.txt", t.home + "/dangling.txt");
    fsys::create_directory_symlink(t.priv, t.home + "/private-link");
    fsys::create_directory_symlink(t.home + "/docs", t.outside + "/link-in");
    ::setenv("HOME", t.home.c_str(), 1);
    // The tree goes when the run ends, however it ends.
    static std::string remove_root = t.root;
    // atexit takes a plain function, so the lambda captures nothing and reads the static copy; the
    // error_code form of remove_all keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ec;
      fsys::remove_all(remove_root, ec);
    });
    return t;
  }();
  return tree;
}

// Example: "@Hx" gives home + "x"; "@@H" gives "@" + home; an "@" at the end or before any other
// letter stays as it is.
std::string ScratchTree::expand(const std::string& text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'H' || text[i + 1] == 'O')) {
      out += text[i + 1] == 'H' ? home : outside;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Non-blocking, so changed() can drain the queue without waiting for an event.
TreeWatch::TreeWatch(const ScratchTree& t) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) finding("cannot watch the scratch folder");
  // The commands make files only, never folders, so these are all there are.
  const uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                          IN_DELETE_SELF | IN_MOVE_SELF;
  // inotify does not watch below a folder, so each folder is listed; IN_DONT_FOLLOW and IN_ONLYDIR
  // refuse a listed path that is a link or not a folder.
  for (const std::string& dir : {t.root, t.home, t.home + "/docs", t.priv, t.outside, t.granted_dir, t.granted_dir + "/sub"})
    if (::inotify_add_watch(fd_, dir.c_str(), events | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) finding("cannot watch " + dir);
}

TreeWatch::~TreeWatch() { ::close(fd_); }

// Reads until the non-blocking read fails on an empty queue, so each call drains every event since
// the last and reports only whether there were any.
bool TreeWatch::changed() {
  bool any = false;
  alignas(inotify_event) char buffer[4096];
  while (::read(fd_, buffer, sizeof buffer) > 0) any = true;
  return any;
}

// Errors go to ec, so a missing folder or unreadable entry gives a shorter map instead of an
// exception; the keys are full paths, so a folder sorts before its contents.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fsys::recursive_directory_iterator(dir, ec); it != fsys::recursive_directory_iterator();
       it.increment(ec)) {
    const auto& p = it->path();
    // symlink_status records a link by its target text instead of following it, and the iterator
    // does not descend through folder links, so link-out's target is not listed twice.
    auto status = fsys::symlink_status(p, ec);
    std::string value;
    if (fsys::is_symlink(status)) value = "link:" + fsys::read_symlink(p, ec).string();
    else if (fsys::is_directory(status)) value = "dir";
    else if (fsys::is_regular_file(status)) {
      std::ifstream in(p, std::ios::binary);
      // For example, home/docs/existing.txt as made above is stored as "file:old".
      value = "file:" + std::string(std::istreambuf_iterator<char>(in), {});
    } else value = "other";
    out[p.string()] = value;
  }
  return out;
}

void restore(const std::string& dir, const std::map<std::string, std::string>& before) {
  auto now = snapshot(dir);
  // Walking the keys from last to first handles a folder's entries before the folder itself.
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    if (!before.count(it->first)) {
      std::error_code ec;
      fsys::remove_all(it->first, ec);
    }
  }
  for (const auto& [path, value] : before) {
    // Only file entries are rewritten, and only when missing or different; substr(5) drops the
    // "file:" prefix.
    if (value.rfind("file:", 0) == 0) {
      auto n = now.find(path);
      if (n == now.end() || n->second != value) std::ofstream(path, std::ios::binary) << value.substr(5);
    }
  }
}

void finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  // abort makes the fuzzer record the input as a crash, with the message already on stderr.
  std::abort();
}

}  // namespace fuzz
