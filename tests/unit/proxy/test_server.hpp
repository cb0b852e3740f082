// A Node.js test server from servers/, started with a free port and stopped
// when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kova_lib::proxy::testing {

class NodeServer {
 public:
  // Fails the running test (and leaves port() at 0) when the server does not
  // print its port within ten seconds.
  // `host` is the address the server listens on, as url() writes it.
  explicit NodeServer(const std::string& script, const std::vector<std::string>& args = {},
                      std::string host = "127.0.0.1");
  ~NodeServer();
  NodeServer(const NodeServer&) = delete;
  NodeServer& operator=(const NodeServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://<host>:<port>" followed by `path`.
  std::string url(std::string_view path, std::string_view scheme = "http") const;
  // Stops the server now; its open connections drop.
  void stop();

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::uint16_t port_ = 0;
  std::string host_;
};

// Sets or clears an environment entry for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Clears every proxy setting of the environment for the life of the object,
// so that a proxy set around the test run cannot take the tests' traffic.
class NoProxyEnvironment {
 public:
  NoProxyEnvironment();

 private:
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

}  // namespace kova_lib::proxy::testing
