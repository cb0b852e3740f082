// Starting a Node.js server script that prints its port as its first line,
// shared by the unit tests' helper (node.hpp) and the benchmarks. Reports
// errors as values, so it needs no test framework.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace kova_test {

struct NodeServerProcess {
  pid_t pid = -1;
  int stdin_fd = -1;  // the server ends when it sees its input close
  std::uint16_t port = 0;
};

// `node` with `script` and `args`, this process's environment, and `actions`
// for its descriptors (none: inherited); -1 when it could not start.
pid_t spawn_node(const std::string& node, const std::filesystem::path& script, const std::vector<std::string>& args,
                 const posix_spawn_file_actions_t* actions);

// Starts the server and waits up to ten seconds for its port.
fw::Result<NodeServerProcess> start_node_server(const std::string& node, const std::filesystem::path& script,
                                                const std::vector<std::string>& args);

// Ends the server and its input; safe to call again.
void stop_node_server(NodeServerProcess& server);

}  // namespace kova_test
