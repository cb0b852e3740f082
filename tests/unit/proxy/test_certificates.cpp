#include "test_certificates.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kova_lib::proxy::testing {
namespace {

bool run(const std::string& dir, const std::string& arguments) {
  const std::string command = "cd '" + dir + "' && '" KOVA_OPENSSL "' " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

TestCertificates::TestCertificates() {
  std::ofstream(dir_ + "/server.ext") << "subjectAltName=IP:127.0.0.1\n"
                                         "basicConstraints=critical,CA:FALSE\n"
                                         "extendedKeyUsage=serverAuth\n";
  const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ";
  const bool made =
      run(dir_, "req -x509 " + key + "-keyout ca.key -out ca.pem -subj '/CN=KOVA test CA' "
                "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
      run(dir_, "req " + key + "-keyout server.key -out server.csr -subj /CN=127.0.0.1") &&
      run(dir_, "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                "-extfile server.ext -out server.pem") &&
      run(dir_, "req -x509 " + key + "-keyout self.key -out self.pem -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1");
  if (!made) ADD_FAILURE() << "openssl could not make the test certificates";
}

}  // namespace kova_lib::proxy::testing
