// The forwarder's test servers (servers/, Node.js) and an environment without
// proxy settings for them.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "support/environment.hpp"
#include "support/node.hpp"

namespace kova_lib::proxy::testing {

using kova_test::NodeServer;
using kova_test::ScopedEnv;

inline std::filesystem::path server_script(std::string_view name) {
  return std::filesystem::path(KOVA_PROXY_TEST_SERVERS) / name;
}

// Clears every proxy setting of the environment for the life of the object,
// so that a proxy set around the test run cannot take the tests' traffic.
class NoProxyEnvironment {
 public:
  NoProxyEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
      cleared_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
    }
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

}  // namespace kova_lib::proxy::testing
