#include "server/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kova_lib::server {
namespace {

TEST(FiletimeToUnixMillis, ConvertsAndClampsBefore1970) {
  constexpr std::uint64_t k1970 = 116'444'736'000'000'000ULL;
  struct Case {
    std::uint64_t filetime;
    std::uint64_t millis;
  };
  for (const Case& c : {
           Case{0, 0},
           Case{k1970 - 1, 0},  // 1969: the timestamp is 0
           Case{k1970, 0},
           Case{k1970 + 9'999, 0},        // under a millisecond
           Case{k1970 + 10'000, 1},
           Case{k1970 + 9'999'999, 999},  // the sub-second part rounds down
           Case{k1970 + 10'000'000, 1'000},
           Case{133'485'408'000'000'000ULL, 1'704'067'200'000ULL},  // 2024-01-01T00:00:00Z
           Case{133'485'408'123'456'789ULL, 1'704'067'212'345ULL},
           Case{~0ULL, 1'833'029'933'770'955ULL},
       }) {
    EXPECT_EQ(filetime_to_unix_millis(c.filetime), c.millis) << c.filetime;
  }
}

TEST(NowMillis, FollowsTheSystemClock) {
  using namespace std::chrono;
  auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::uint64_t now = now_millis();
  auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(now, static_cast<std::uint64_t>(before));
  EXPECT_LE(now, static_cast<std::uint64_t>(after));
  EXPECT_EQ(std::to_string(now).size(), 13u);
}

}  // namespace
}  // namespace kova_lib::server
