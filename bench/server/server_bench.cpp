// Lines per second through the shell plugin and the supervisor's log writer,
// as a ratio to a plain read-and-write loop copying the same child's output
// through a pipe into a file, and this process's peak memory meanwhile.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plugins/shell/spawn.hpp"
#include "server/log_file.hpp"
#include "server/supervisor.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The highest resident size seen while `work` runs, sampled every 2 ms.
template <class Work>
long peak_resident_kib(Work&& work) {
  std::atomic<bool> done = false;
  std::atomic<long> peak = resident_kib();
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), resident_kib());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  work();
  done = true;
  sampler.join();
  return std::max(peak.load(), resident_kib());
}

long count_lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// Baseline: the same child, its output copied through a pipe into a file.
double plain_copy_seconds(const fs::path& out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(KOVA_BENCH_WRITER), nullptr};
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, KOVA_BENCH_WRITER, &actions, nullptr, argv, environ) != 0) std::exit(1);
  close(fds[1]);
  int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  char buffer[8192];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    if (write(file, buffer, static_cast<std::size_t>(n)) != n) std::exit(1);
  int status;
  waitpid(pid, &status, 0);
  auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  close(file);
  close(fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

// Measured: spawn through the shell plugin and log every event as the supervisor does.
double logged_seconds(const fs::path& out) {
  fs::remove(out);
  auto start = Clock::now();
  auto spawned = fw::shell::spawn(fw::shell::Command{KOVA_BENCH_WRITER});
  if (!spawned) {
    std::fprintf(stderr, "spawn failed: %s\n", spawned.error().message.c_str());
    std::exit(1);
  }
  auto log = kova_lib::server::LogFile::open_for_append(out);
  if (!log) std::exit(1);
  kova_lib::server::log_events(spawned->events, *log);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  const int rounds = 3;
  fs::path dir = fs::temp_directory_path() / ("kova-server-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  auto run_lines = [&](long n) { setenv("KOVA_BENCH_LINES", std::to_string(n).c_str(), 1); };

  run_lines(lines);
  double plain = 1e9, logged = 1e9;
  long logged_peak = 0;
  for (int i = 0; i < rounds; ++i) {
    plain = std::min(plain, plain_copy_seconds(dir / "plain.log"));
    logged_peak = std::max(logged_peak, peak_resident_kib([&] { logged = std::min(logged, logged_seconds(dir / "logged.log")); }));
  }
  long plain_lines = count_lines(dir / "plain.log");
  long logged_records = count_lines(dir / "logged.log");

  // Peak memory with a tenth of the output, to show it does not grow with the amount.
  run_lines(lines / 10);
  long small_peak = peak_resident_kib([&] { logged_seconds(dir / "small.log"); });

  std::printf("lines: %ld (80 bytes each), best of %d rounds\n", lines, rounds);
  std::printf("plain pipe-to-file copy : %10.0f lines/s (%.3f s, %ld lines in the file)\n", lines / plain, plain,
              plain_lines);
  std::printf("shell plugin + log      : %10.0f lines/s (%.3f s, %ld records in the log)\n", lines / logged, logged,
              logged_records);
  std::printf("ratio logged / plain    : %.3f\n", plain / logged);
  std::printf("peak resident memory    : %ld KiB with %ld lines, %ld KiB with %ld lines (ratio %.3f)\n", small_peak,
              lines / 10, logged_peak, lines, static_cast<double>(logged_peak) / static_cast<double>(small_peak));
  fs::remove_all(dir);
  bool complete = plain_lines == lines && logged_records == lines + 1;  // one more: the termination
  if (!complete) std::fprintf(stderr, "output was lost\n");
  return complete ? 0 : 1;
}
