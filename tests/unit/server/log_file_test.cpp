#include "server/log_file.hpp"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace kova_lib::server {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  static std::string read(const fs::path& path) { return kova_test::read_file(path); }

  kova_test::TempFolder folder_{"kova-log-test"};
  const fs::path dir_ = folder_.path();
};

TEST_F(LogFileTest, CreatesAMissingFile) {
  auto log = LogFile::open_for_append(dir_ / "new.log");
  ASSERT_TRUE(log);
  log->write("one\n");
  EXPECT_EQ(read(dir_ / "new.log"), "one\n");  // there at once: no buffer of ours holds it
}

TEST_F(LogFileTest, KeepsExistingContentAndOnlyAppends) {
  std::ofstream(dir_ / "old.log") << "earlier run\n";
  {
    auto log = LogFile::open_for_append(dir_ / "old.log");
    ASSERT_TRUE(log);
    log->write("a\n");
    // Another program writing the file meanwhile is never overwritten.
    std::ofstream(dir_ / "old.log", std::ios::app) << "other\n";
    log->write("b\n");
  }
  EXPECT_EQ(read(dir_ / "old.log"), "earlier run\na\nother\nb\n");
}

TEST_F(LogFileTest, FailsWhenItCannotBeOpened) {
  fs::create_directory(dir_ / "a-folder");
  EXPECT_FALSE(LogFile::open_for_append(dir_ / "missing-folder" / "x.log"));
  EXPECT_FALSE(LogFile::open_for_append(dir_ / "a-folder"));
}

}  // namespace
}  // namespace kova_lib::server
