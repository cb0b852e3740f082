/*
 * Runs Node.js scripts for the unit tests, using the node program named by KOVA_NODE. NodeServer
 * starts a server through start_node_server and stops it when it goes, even after a failed start,
 * because the process record is left at pid -1 and port 0. run_node_script spawns a script that
 * inherits this process's descriptors and checks every 10 ms whether it has ended, killing it at
 * the deadline.
 */
#include "support/node.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace kova_test {

NodeServer::NodeServer(const std::filesystem::path& script, const std::vector<std::string>& args, std::string host)
    : host_(std::move(host)) {
  auto started = start_node_server(KOVA_NODE, script, args);
  if (!started) {
    // ADD_FAILURE does not stop the test, so the constructor returns and process_ keeps its
    // defaults; stop() and the destructor then have no process to end.
    ADD_FAILURE() << started.error().message;
    return;
  }
  process_ = *started;
}

NodeServer::~NodeServer() { stop(); }

// stop_node_server sets pid and stdin_fd to -1, so the destructor's second call after an explicit
// stop() does nothing.
void NodeServer::stop() { stop_node_server(process_); }

std::string NodeServer::url(std::string_view path, std::string_view scheme) const {
  return std::string(scheme) + "://" + host_ + ":" + std::to_string(process_.port) + std::string(path);
}

int run_node_script(const std::filesystem::path& script, const std::vector<std::string>& args,
                    std::chrono::seconds limit) {
  const pid_t pid = spawn_node(KOVA_NODE, script, args, nullptr);
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG makes waitpid return 0 while the script still runs, so the deadline is checked
    // between polls.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // An interrupted wait is retried; any other error gives -1.
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child is reaped before returning, so no zombie is left.
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kova_test
