// The link race: a folder below home is swapped again and again with a link
// to a folder outside it while files are opened for writing below it. The
// path was checked before the swap began, so only the opening itself stands
// between the page and the outside folder, on either way of opening.
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "plugins/fs/file_io.hpp"
#include "scratch_tree.hpp"

namespace {

using fw::fs::LinkFreeOpen;

class LinkSwapRace : public ::testing::TestWithParam<LinkFreeOpen> {};

TEST_P(LinkSwapRace, NoWriteLandsOutside) {
  fs_test::ScratchTree tree;
  const auto folder = tree.home / "reports";
  const auto link = tree.home / "reports-swap";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(tree.outside, link);
  const std::string target = (folder / "gstr1.json").string();
  const fw::fs::OpenFlags flags{O_WRONLY | O_CREAT | O_TRUNC, 0644};

  // Thousands of swaps, and as many opens while they go on.
  constexpr int kRounds = 5000;
  std::atomic<int> swaps{0}, attempts{0};
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // Each exchange is atomic: "reports" is always the folder or the link.
    while ((swaps.load() < kRounds || attempts.load() < kRounds) &&
           ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
      ++swaps;
    done = true;
  });
  int written = 0, refused = 0;
  while (!done.load()) {
    ++attempts;
    auto file = fw::fs::open_regular_file(target, flags, GetParam());
    if (!file) {
      ++refused;
      continue;
    }
    const std::uint8_t data[] = {'{', '}'};
    EXPECT_TRUE(fw::fs::write_all(file->get(), data, sizeof data, target));
    ++written;
  }
  swapper.join();

  RecordProperty("swaps", swaps.load());
  RecordProperty("written", written);
  RecordProperty("refused", refused);
  ASSERT_GE(swaps.load(), kRounds) << "the folder and the link could not be exchanged";
  EXPECT_FALSE(std::filesystem::exists(tree.outside / "gstr1.json")) << "a write went through the link";
  // The race was run: some opens met the folder and some the link.
  EXPECT_GT(written, 0);
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(EitherWayOfOpening, LinkSwapRace,
                         ::testing::Values(LinkFreeOpen::Automatic, LinkFreeOpen::FolderWalk),
                         [](const auto& info) {
                           return info.param == LinkFreeOpen::Automatic ? std::string("Automatic")
                                                                        : std::string("FolderWalk");
                         });

TEST(FolderWalk, RefusesALinkAnywhereOnTheWayAsTheKernelDoes) {
  fs_test::ScratchTree tree;
  const fw::fs::OpenFlags create{O_WRONLY | O_CREAT, 0644};
  struct Case {
    std::filesystem::path path;
    bool opens;
  } cases[] = {
      {tree.home / "docs" / "new.txt", true},
      {tree.home / "docs" / "existing.txt", true},
      {tree.home / "link-out" / "x.txt", false},
      {tree.home / "secret-link.txt", false},
      {tree.home / "dangling.txt", false},
      {tree.outside / "link-in" / "y.txt", false},
      {tree.home / "no-such" / "z.txt", false},
  };
  for (const auto& c : cases) {
    auto walked = fw::fs::open_regular_file(c.path.string(), create, LinkFreeOpen::FolderWalk);
    auto kernel = fw::fs::open_regular_file(c.path.string(), create, LinkFreeOpen::Automatic);
    EXPECT_EQ(bool(walked), c.opens) << c.path;
    EXPECT_EQ(bool(kernel), c.opens) << c.path;
    if (!walked && !kernel) {
      EXPECT_EQ(walked.error().message, kernel.error().message) << c.path;
    }
  }
  EXPECT_EQ(fs_test::read_file(tree.outside / "secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(tree.outside / "missing.txt"));
}

}  // namespace
