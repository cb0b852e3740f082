/*
 * Opens a path for the file plugin while refusing every symbolic link on the way, and checks that
 * the result is a regular file; it also writes a buffer in full. open_regular_file calls
 * open_without_links, which tries openat2 with link resolution forbidden and falls back to
 * open_by_walk when the kernel lacks or refuses that call. Each failure becomes an error text
 * naming the action, the path and the system's reason.
 */
#include "plugins/fs/file_io.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errno_text.hpp"

namespace fw::fs {

namespace {

// From "/", one component at a time: every folder is opened with
// O_DIRECTORY | O_NOFOLLOW, the file with O_NOFOLLOW, so a link swapped in
// anywhere on the way is refused, not followed.
int open_by_walk(const std::string& path, int flags, unsigned mode) {
  // Only absolute paths are taken, since the walk starts at "/".
  if (path.empty() || path.front() != '/') {
    errno = EINVAL;
    return -1;
  }
  UniqueFd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return -1;
  std::size_t start = 1;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    // Empty components from repeated slashes are skipped: "/a//b" opens folder a, then b.
    if (slash == start) continue;
    std::string name = path.substr(start, slash - start);
    int next = ::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // A link where a folder was is said as openat2 says it.
      int error = errno;
      struct stat st;
      // A link opened with O_DIRECTORY | O_NOFOLLOW fails with ENOTDIR; fstatat tells a link from
      // a plain file so the caller gets ELOOP instead.
      if (error == ENOTDIR && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode))
        error = ELOOP;
      errno = error;
      return -1;
    }
    dir = UniqueFd(next);
  }
  std::string name = path.substr(start);
  // A trailing slash leaves the name empty, so "." opens the last folder itself, and "/" alone
  // opens the root.
  return ::openat(dir.get(), name.empty() ? "." : name.c_str(), flags | O_NOFOLLOW, mode);
}

int open_without_links(const std::string& path, int flags, unsigned mode, LinkFreeOpen how) {
  if (how == LinkFreeOpen::Automatic) {
    open_how request{};
    request.flags = static_cast<std::uint64_t>(flags);
    // openat2 refuses a nonzero mode without O_CREAT, so the mode is passed only when creating.
    request.mode = (flags & O_CREAT) ? mode : 0;
    request.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &request, sizeof request);
    // Only ENOSYS (no such call) or EPERM (refused, as by a sandbox) fall back to the walk; any
    // other failure, such as ELOOP for a link, is final.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  }
  return open_by_walk(path, flags, mode);
}

std::string failure(const char* what, const std::string& path, int error) {
  return std::string("failed to ") + what + " file at path: " + path + ": " + errno_text(error);
}

}  // namespace

Result<UniqueFd> open_regular_file(const std::string& resolved, const OpenFlags& flags, LinkFreeOpen how) {
  // Non-blocking, so a FIFO cannot hold up the caller; cleared again below.
  int fd = open_without_links(resolved, flags.flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, flags.mode, how);
  if (fd < 0) return make_error(failure("open", resolved, errno));
  UniqueFd file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return make_error(failure("open", resolved, errno));
  // A folder or device that opened is refused here, and UniqueFd closes it.
  if (!S_ISREG(st.st_mode)) return make_error("failed to open file at path: " + resolved + ": not a regular file");
  int status = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK lets later reads and writes block as usual.
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    return make_error(failure("open", resolved, errno));
  return file;
}

Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& shown_path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A write interrupted by a signal is retried; a short write moves on past the bytes written.
      if (errno == EINTR) continue;
      return make_error(failure("write", shown_path, errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace fw::fs
