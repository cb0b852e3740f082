// Certificates made for one test run with the openssl tool: a test CA with a
// server certificate for 127.0.0.1, and a self-signed one. Removed with the object.
#pragma once

#include <string>

#include "support/temp_folder.hpp"

namespace kova_lib::proxy::testing {

class TestCertificates {
 public:
  TestCertificates();  // fails the running test when openssl fails
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  std::string ca_certificate() const { return dir_ + "/ca.pem"; }
  std::string server_key() const { return dir_ + "/server.key"; }
  std::string server_certificate() const { return dir_ + "/server.pem"; }
  std::string self_signed_key() const { return dir_ + "/self.key"; }
  std::string self_signed_certificate() const { return dir_ + "/self.pem"; }

 private:
  kova_test::TempFolder folder_{"kova-proxy-certs"};
  std::string dir_ = folder_.path().string();
};

}  // namespace kova_lib::proxy::testing
