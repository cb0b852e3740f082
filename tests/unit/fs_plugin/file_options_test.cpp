/*
 * Tests how a JSON options object becomes open flags and a creation mode. open_flags reads the
 * read, write, append, create, createNew and truncate switches and falls back to read-only for an
 * empty object or null. write_file_flags instead creates and truncates unless told not to. Both
 * keep only the permission bits of mode and refuse contradictions and wrongly typed values.
 */
#include "plugins/fs/file_options.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

using fw::Json;

TEST(OpenOptions, MapToOpenFlags) {
  struct Case {
    const char* options;
    int flags;
  } cases[] = {
      {"{}", O_RDONLY},
      {"null", O_RDONLY},
      {R"({"read": true})", O_RDONLY},
      {R"({"write": true})", O_WRONLY},
      {R"({"read": true, "write": true})", O_RDWR},
      {R"({"write": true, "create": true})", O_WRONLY | O_CREAT},
      {R"({"write": true, "createNew": true, "create": true})", O_WRONLY | O_CREAT | O_EXCL},
      {R"({"write": true, "truncate": true})", O_WRONLY | O_TRUNC},
      {R"({"append": true})", O_WRONLY | O_APPEND},
      {R"({"append": true, "create": true})", O_WRONLY | O_APPEND | O_CREAT},
  };
  for (const auto& c : cases) {
    auto f = fw::fs::open_flags(Json::parse(c.options));
    ASSERT_TRUE(f) << c.options << ": " << f.error().message;
    EXPECT_EQ(f->flags, c.flags) << c.options;
  }
  // JSON has no octal literals, so the mode arrives in decimal: 384 is 0600.
  auto m = fw::fs::open_flags(Json::parse(R"({"write": true, "create": true, "mode": 384})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->mode, 0600u);
}

TEST(OpenOptions, ModeKeepsOnlyThePermissionBits) {
  // Setuid, setgid and sticky bits are dropped by both functions alike: 06755 keeps 0755, and
  // 07777 keeps 0777.
  for (auto [given, kept] : {std::pair{06755u, 0755u}, {04700u, 0700u}, {01777u, 0777u}, {07777u, 0777u}, {0644u, 0644u}}) {
    Json options = {{"write", true}, {"create", true}, {"mode", given}};
    auto open = fw::fs::open_flags(options);
    auto write = fw::fs::write_file_flags(options);
    ASSERT_TRUE(open && write) << given;
    EXPECT_EQ(open->mode, kept) << given;
    EXPECT_EQ(write->mode, kept) << given;
  }
}

TEST(OpenOptions, RefusesContradictionsAndWrongTypes) {
  // Each is refused: create, truncate or createNew without write access, append with truncate, a
  // non-boolean switch, a mode of -1 or 70000, a non-string baseDir, and a document that is not an
  // object.
  for (const char* options : {R"({"create": true})", R"({"truncate": true})", R"({"read": true, "createNew": true})",
                              R"({"append": true, "truncate": true})", R"({"write": "yes"})", R"({"mode": -1})",
                              R"({"mode": 70000})", R"({"write": true, "baseDir": 21})", "[]", "5"})
    EXPECT_FALSE(fw::fs::open_flags(Json::parse(options))) << options;
}

// Unlike open_flags, an empty object here already means write, create and truncate.
TEST(WriteFileOptions, CreateAndTruncateUnlessTold) {
  struct Case {
    const char* options;
    int flags;
  } cases[] = {
      {"{}", O_WRONLY | O_TRUNC | O_CREAT},
      {R"({"append": true})", O_WRONLY | O_APPEND | O_CREAT},
      {R"({"create": false})", O_WRONLY | O_TRUNC},
      {R"({"createNew": true})", O_WRONLY | O_TRUNC | O_CREAT | O_EXCL},
  };
  for (const auto& c : cases) {
    auto f = fw::fs::write_file_flags(Json::parse(c.options));
    ASSERT_TRUE(f) << c.options;
    EXPECT_EQ(f->flags, c.flags) << c.options;
  }
  EXPECT_FALSE(fw::fs::write_file_flags(Json::parse(R"({"append": 1})")));
  EXPECT_FALSE(fw::fs::write_file_flags(Json::parse(R"({"baseDir": 21})")));
}

}  // namespace
