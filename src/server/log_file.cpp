#include "server/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kova_lib::server {

// Without O_NONBLOCK a FIFO at the path would hold the open until some
// reader came; O_NONBLOCK means nothing for a regular file's writes.
std::optional<LogFile> LogFile::open_for_append(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  fw::UniqueFd owned(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return LogFile(std::move(owned));
}

void LogFile::write(std::string_view record) {
  ssize_t ignored = ::write(fd_.get(), record.data(), record.size());
  (void)ignored;
}

}  // namespace kova_lib::server
