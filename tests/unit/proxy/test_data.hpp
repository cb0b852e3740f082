// The conformance data under data/, parsed.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/json_describe.hpp"

namespace kova_lib::proxy::testing {

inline fw::Json load_test_data(const std::string& name) {
  std::ifstream in(std::string(KOVA_PROXY_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return fw::Json::parse(text.str());
}

}  // namespace kova_lib::proxy::testing
