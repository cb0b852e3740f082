// Test child for the shell plugin.
//   probe spawn-from-thread PROGRAM  spawns PROGRAM from a thread that then
//                                    ends and prints the new child's id (or
//                                    "spawn failed: " and why); at the end of
//                                    its own standard input it kills the
//                                    child, then waits to be ended
//   probe sidecar-path               prints the path of the sidecar "node-server"
//   probe report                     prints how it was started: ignored and
//                                    blocked signals, open descriptors, what
//                                    its standard input is, its process group
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "plugins/shell/spawn.hpp"

namespace {

int spawn_from_thread(const char* program) {
  std::optional<fw::shell::Spawned> spawned;
  std::string failure;
  std::thread([&] {
    auto result = fw::shell::spawn(fw::shell::Command{program});
    if (result) spawned.emplace(std::move(*result));
    else failure = result.error().message;
  }).join();
  if (!spawned) {
    std::printf("spawn failed: %s\n", failure.c_str());
    return 2;
  }
  std::printf("%d\n", static_cast<int>(spawned->child.pid()));
  std::fflush(stdout);
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  (void)spawned->child.kill();
  for (;;) pause();
}

void print_status_line(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name)) std::printf("%s\n", line.c_str());
}

int report() {
  print_status_line("SigIgn:");
  print_status_line("SigBlk:");
  std::string fds;
  DIR* dir = ::opendir("/proc/self/fd");
  while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir)) continue;
    fds += std::string(" ") + entry->d_name;
  }
  if (dir) ::closedir(dir);
  std::printf("fds:%s\n", fds.c_str());
  struct stat info;
  bool pipe = ::fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
  // Open with nothing written: no data and no end within the wait.
  pollfd in{STDIN_FILENO, POLLIN, 0};
  bool open = ::poll(&in, 1, 300) == 0;
  std::printf("stdin: %s%s\n", open ? "open" : "ended", pipe ? " pipe" : "");
  std::printf("group: %s\n", ::getpgrp() == ::getpid() ? "its own" : "inherited");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "spawn-from-thread") == 0) return spawn_from_thread(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "sidecar-path") == 0) {
    auto command = fw::shell::Command::sidecar("node-server");
    if (!command) return 2;
    std::printf("%s\n", command->program.c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "report") == 0) return report();
  return 64;
}
