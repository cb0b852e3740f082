// Test child for the shell plugin.
//   probe spawn-from-thread PROGRAM  spawns PROGRAM from a thread that then
//                                    ends, prints the new child's id, waits
//   probe sidecar-path               prints the path of the sidecar "node-server"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "plugins/shell/spawn.hpp"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "spawn-from-thread") == 0) {
    std::optional<fw::shell::Spawned> spawned;
    std::thread([&] {
      auto result = fw::shell::spawn(fw::shell::Command{argv[2]});
      if (result) spawned.emplace(std::move(*result));
    }).join();
    if (!spawned) return 2;
    std::printf("%d\n", static_cast<int>(spawned->child.pid()));
    std::fflush(stdout);
    for (;;) pause();
  }
  if (argc == 2 && std::strcmp(argv[1], "sidecar-path") == 0) {
    auto command = fw::shell::Command::sidecar("node-server");
    if (!command) return 2;
    std::printf("%s\n", command->program.c_str());
    return 0;
  }
  return 64;
}
