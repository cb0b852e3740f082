/*
 * Reads the wall clock as whole milliseconds since 1970 UTC. On Windows it goes through a FILETIME
 * converted by filetime_to_unix_millis, and elsewhere through std::chrono::system_clock; times
 * before 1970 become 0.
 */
#include "server/clock.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace kova_lib::server {

std::uint64_t filetime_to_unix_millis(std::uint64_t filetime) {
  constexpr std::uint64_t kIntervalsFrom1601To1970 = 116'444'736'000'000'000ULL;
  constexpr std::uint64_t kIntervalsPerSecond = 10'000'000;
  constexpr std::uint64_t kIntervalsPerMilli = 10'000;
  if (filetime < kIntervalsFrom1601To1970) return 0;
  std::uint64_t since_1970 = filetime - kIntervalsFrom1601To1970;
  // Seconds and the sub-second remainder are scaled separately. For example, 116444736012345678 is
  // 12345678 intervals past 1970, which is 1 s and 2345678 intervals, so 1234 ms.
  return since_1970 / kIntervalsPerSecond * 1000 + since_1970 % kIntervalsPerSecond / kIntervalsPerMilli;
}

std::uint64_t now_millis() {
#ifdef _WIN32
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return filetime_to_unix_millis((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
#else
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto millis = std::chrono::floor<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
#endif
}

}  // namespace kova_lib::server
