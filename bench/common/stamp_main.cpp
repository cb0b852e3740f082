// Time-stamp probe. Appends "<label> <CLOCK_MONOTONIC ns> <CLOCK_REALTIME ns>"
// to the file named by $KOVA_BENCH_STAMPS, in one write so lines never mix.
//   bench_stamp --exec PROGRAM [ARGS...]  stamps "launch", then becomes PROGRAM
//   bench_stamp (any other way)           stamps "started" and exits
// Placed beside a copy of the shell as node-server, the second form marks the
// moment the setup hook starts the local API server.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void stamp(const char* label) {
  const long long mono = nanoseconds(CLOCK_MONOTONIC);
  const long long real = nanoseconds(CLOCK_REALTIME);
  const char* file = std::getenv("KOVA_BENCH_STAMPS");
  if (!file || !*file) return;
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%s %lld %lld\n", label, mono, real);
  const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, line, static_cast<size_t>(length));
  (void)ignored;
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--exec") == 0) {
    stamp("launch");
    execv(argv[2], argv + 2);
    std::perror("bench_stamp: exec");
    return 127;
  }
  stamp("started");
  return 0;
}
