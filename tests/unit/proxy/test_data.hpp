// The conformance data under data/, parsed.
#pragma once

#include <filesystem>
#include <string>

#include "core/json_describe.hpp"
#include "support/files.hpp"

namespace kova_lib::proxy::testing {

inline fw::Json load_test_data(const std::string& name) {
  return kova_test::read_json(std::filesystem::path(KOVA_PROXY_TEST_DATA) / name);
}

}  // namespace kova_lib::proxy::testing
