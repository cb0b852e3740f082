/*
 * Works out the paths of helper programs that sit beside this process's executable. program_beside
 * does only path arithmetic on a given executable path. current_executable resolves /proc/self/exe
 * once and caches the result, whether it is a path or an error. program_beside_executable joins
 * the two and applies the platform's executable extension.
 */
#include "plugins/shell/program_path.hpp"

#include <string>
#include <system_error>

namespace fw::shell {

Result<std::filesystem::path> program_beside(const std::filesystem::path& executable,
                                             std::string_view name,
                                             std::string_view extension) {
  std::filesystem::path folder = executable.parent_path();
  if (folder.empty())
    return make_error("the executable path \"" + executable.string() + "\" has no folder");
  // Test runners and tools place binaries in a "deps" folder below the real one.
  if (folder.filename() == "deps" && folder.has_parent_path())
    folder = folder.parent_path();

  std::string file(name);
  if (!extension.empty()) {
    std::filesystem::path as_path(file);
    std::string current = as_path.extension().string();  // with its dot, or empty
    // The extension is compared without its dot. For name "keeper.exe" and extension "exe",
    // current is ".exe" and substr(1) is "exe", so nothing is appended. For "keeper", the result
    // becomes "keeper.exe". An empty extension leaves the name as given.
    if (current.empty() || std::string_view(current).substr(1) != extension) {
      file.push_back('.');
      file.append(extension);
    }
  }
  return folder / file;
}

namespace {

Result<std::filesystem::path> look_up_executable() {
#ifndef __linux__
  return make_error("the executable's path is only worked out on Linux");
#else
  std::error_code ec;
  std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return make_error("cannot work out the executable's path: " + ec.message());
  return path;
#endif
}

}  // namespace

Result<std::filesystem::path> current_executable() {
  // A function-local static is initialised once, thread-safely, on the first call. A failure is
  // cached as well, so every later call returns the same error.
  static const Result<std::filesystem::path> cached = look_up_executable();
  return cached;
}

Result<std::filesystem::path> program_beside_executable(std::string_view name) {
  auto executable = current_executable();
  if (!executable) return executable.take_error();
  return program_beside(*executable, name, kExecutableExtension);
}

}  // namespace fw::shell
