/*
 * Starts Node.js server scripts with their standard input and output piped to this process, and
 * reads the port each one prints. start_node_server builds the pipes, spawns through spawn_node,
 * waits up to ten seconds for a first full line and parses the port from it. Every failure after
 * the spawn goes through stop_node_server, which closes the server's input, kills it and reaps it.
 */
#include "support/node_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace kova_test {

pid_t spawn_node(const std::string& node, const std::filesystem::path& script, const std::vector<std::string>& args,
                 const posix_spawn_file_actions_t* actions) {
  // argv is node, the script, then args; for example {"node", "s.js", "--x"}.
  std::vector<std::string> words{node, script.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number rather than -1, so any nonzero result counts as failure.
  if (posix_spawn(&pid, node.c_str(), actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

fw::Result<NodeServerProcess> start_node_server(const std::string& node, const std::filesystem::path& script,
                                                const std::vector<std::string>& args) {
  // out carries the child's stdout to us; in carries our writes to the child's stdin.
  int out[2], in[2];
  if (pipe(out) != 0) return fw::make_error("pipe failed");
  if (pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return fw::make_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child closes the pipe ends it does not use, so the ends it keeps behave as the only ones.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  NodeServerProcess server;
  server.pid = spawn_node(node, script, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends, so read() sees end of file once the child exits, and the
  // child sees its input close once stdin_fd is closed.
  close(in[0]);
  close(out[1]);
  // Stored before the pid is checked, so stop_node_server closes it on the failure path too.
  server.stdin_fd = in[1];
  if (server.pid < 0) {
    close(out[0]);
    stop_node_server(server);
    return fw::make_error("could not start node");
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd watch{out[0], POLLIN, 0};
    // The 100 ms poll timeout lets the deadline be checked even when the child prints nothing.
    if (poll(&watch, 1, 100) <= 0) continue;
    char chunk[64];
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    // A read of 0 means the child closed its output before finishing a line.
    if (got <= 0) break;
    line.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  // atoi reads the leading digits, so "8123\n" gives 8123; text with no leading number gives 0 and
  // is refused.
  const int port = std::atoi(line.c_str());
  if (port <= 0 || port > 65535) {
    stop_node_server(server);
    return fw::make_error(script.string() + " printed no port");
  }
  server.port = static_cast<std::uint16_t>(port);
  return server;
}

void stop_node_server(NodeServerProcess& server) {
  if (server.stdin_fd >= 0) close(server.stdin_fd);
  server.stdin_fd = -1;
  if (server.pid > 0) {
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
  }
  server.pid = -1;
}

}  // namespace kova_test
