// The fixed tree both fuzzers work in: a home folder with links leading out
// of it and a private part, and a folder outside it that must never change
// except where the run granted a path.
#pragma once

#include <map>
#include <string>

namespace fuzz {

struct ScratchTree {
  std::string root, home, outside;
  std::string picked;       // outside/picked.txt, granted exactly
  std::string granted_dir;  // outside/granted, granted with its contents
  std::string priv;         // home/private, denied by the scope

  static const ScratchTree& get();  // made once per process
  // "@H" -> home, "@O" -> outside, so seeds and dictionaries need no path.
  std::string expand(const std::string& text) const;
};

// Tells whether anything in the tree's folders changed: the costly snapshot
// compares are left for the inputs that changed something.
class TreeWatch {
 public:
  explicit TreeWatch(const ScratchTree& tree);
  ~TreeWatch();
  // Whether a file or folder was made, written, moved, removed or had its
  // mode changed since the last call.
  bool changed();

 private:
  int fd_ = -1;
};

// Every entry below `dir` (links not followed) with its kind and content.
std::map<std::string, std::string> snapshot(const std::string& dir);

// Removes what appeared below `dir` since `before` was taken.
void restore(const std::string& dir, const std::map<std::string, std::string>& before);

// Aborts (a finding) with the message.
[[noreturn]] void finding(const std::string& what);

}  // namespace fuzz
