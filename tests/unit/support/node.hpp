// Node.js scripts that tests run beside them: servers that print their port,
// and scripts that run to their end.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/node_process.hpp"

namespace kova_test {

// A server script, started with `args`, that prints the port it listens on as
// its first line; stopped when the object goes.
class NodeServer {
 public:
  // Fails the running test (and leaves port() at 0) when the server does not
  // print its port within ten seconds. `host` is the address the server
  // listens on, as url() writes it.
  explicit NodeServer(const std::filesystem::path& script, const std::vector<std::string>& args = {},
                      std::string host = "127.0.0.1");
  ~NodeServer();
  NodeServer(const NodeServer&) = delete;
  NodeServer& operator=(const NodeServer&) = delete;

  std::uint16_t port() const { return process_.port; }
  // "http://<host>:<port>" followed by `path`.
  std::string url(std::string_view path, std::string_view scheme = "http") const;
  // Stops the server now; its open connections drop.
  void stop();

 private:
  NodeServerProcess process_;
  std::string host_;
};

// Runs `script` with `args` to its end; its exit status, or -1 when it could
// not start, ended by a signal or was killed after `limit`.
int run_node_script(const std::filesystem::path& script, const std::vector<std::string>& args,
                    std::chrono::seconds limit);

}  // namespace kova_test
