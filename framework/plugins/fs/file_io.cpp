#include "plugins/fs/file_io.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fw::fs {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

int open_without_links(const std::string& path, int flags, unsigned mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  // Kernels before 5.6: the last component at least is never a link.
  return ::open(path.c_str(), flags | O_NOFOLLOW, mode);
}

std::string failure(const char* what, const std::string& path, int error) {
  return std::string("failed to ") + what + " file at path: " + path + ": " + std::strerror(error);
}

}  // namespace

Result<UniqueFd> open_regular_file(const std::string& resolved, const OpenFlags& flags) {
  // Non-blocking, so a FIFO cannot hold up the caller; cleared again below.
  int fd = open_without_links(resolved, flags.flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, flags.mode);
  if (fd < 0) return make_error(failure("open", resolved, errno));
  UniqueFd file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return make_error(failure("open", resolved, errno));
  if (!S_ISREG(st.st_mode)) return make_error("failed to open file at path: " + resolved + ": not a regular file");
  int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    return make_error(failure("open", resolved, errno));
  return file;
}

Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& shown_path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(failure("write", shown_path, errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace fw::fs
