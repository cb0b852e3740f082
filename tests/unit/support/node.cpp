#include "support/node.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace kova_test {
namespace {

// Node with `script` and `args`, this process's environment, and `actions`
// for its descriptors; -1 when it could not start.
pid_t spawn_node(const std::filesystem::path& script, const std::vector<std::string>& args,
                 const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> words{KOVA_NODE, script.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, KOVA_NODE, actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

}  // namespace

NodeServer::NodeServer(const std::filesystem::path& script, const std::vector<std::string>& args, std::string host)
    : host_(std::move(host)) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_ = spawn_node(script, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  stdin_fd_ = in[1];
  if (pid_ < 0) {
    close(out[0]);
    ADD_FAILURE() << "could not start node";
    return;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd watch{out[0], POLLIN, 0};
    if (poll(&watch, 1, 100) <= 0) continue;
    char chunk[64];
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    line.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  const int port = std::atoi(line.c_str());
  if (port <= 0 || port > 65535) {
    ADD_FAILURE() << script << " printed no port";
    return;
  }
  port_ = static_cast<std::uint16_t>(port);
}

NodeServer::~NodeServer() { stop(); }

void NodeServer::stop() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string NodeServer::url(std::string_view path, std::string_view scheme) const {
  return std::string(scheme) + "://" + host_ + ":" + std::to_string(port_) + std::string(path);
}

int run_node_script(const std::filesystem::path& script, const std::vector<std::string>& args,
                    std::chrono::seconds limit) {
  const pid_t pid = spawn_node(script, args, nullptr);
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kova_test
