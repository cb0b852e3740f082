// proxy_request through the whole command path against the same requests
// made with libcurl directly, a new handle each, in the same run. As in the
// program, a call is handed to start_proxy_request from a GLib main loop and
// its answer is posted back to that loop, where it is taken:
//   - 1,000 sequential calls: calls per second as a ratio (goal: at least 0.8),
//     the median of interleaved rounds, and forward() on the calling thread
//     beside it, which shows what the hand-over to a worker thread and back
//     costs;
//   - 200 overlapping calls: wall time as a ratio to 200 libcurl requests on
//     200 threads at once;
//   - peak memory for one 100 MB answer body, measured in a fresh child
//     process, as a multiple of the body (goal: under 4).
// The server is the tests' Node.js server on 127.0.0.1.
#include <curl/curl.h>
#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtk/main_loop.hpp"
#include "proxy/command.hpp"
#include "proxy/forwarder.hpp"
#include "support/node_process.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

class Server {
 public:
  Server() {
    auto started = kova_test::start_node_server(KOVA_NODE, KOVA_BENCH_SERVER, {});
    if (!started) {
      std::fprintf(stderr, "the test server did not start: %s\n", started.error().message.c_str());
      std::exit(1);
    }
    process_ = *started;
  }
  ~Server() { kova_test::stop_node_server(process_); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(process_.port) + path;
  }

 private:
  kova_test::NodeServerProcess process_;
};

// Written and read on the main loop's thread only.
struct Answer {
  bool answered = false;
  bool ok = false;
  std::string text;  // the answer's JSON text, as the page would receive it

  void wait() const {
    while (!answered) g_main_context_iteration(nullptr, TRUE);
  }
};

std::shared_ptr<Answer> start_call(const std::string& url) {
  auto answer = std::make_shared<Answer>();
  // The window's own way back from a worker to the page.
  fw::InvokeResolver resolver([answer](bool ok, std::string text) {
    fw::gtk::post_to_main_loop([answer, ok, text = std::move(text)]() mutable {
      answer->answered = true;
      answer->ok = ok;
      answer->text = std::move(text);
    });
  });
  fw::Json args = {{"req", {{"method", "GET"}, {"url", url}, {"headers", fw::Json::object()}}}};
  kova_lib::proxy::start_proxy_request(fw::Invoke{"proxy_request", std::move(args), std::move(resolver), "main"});
  return answer;
}

bool command_call(const std::string& url) {
  auto answer = start_call(url);
  answer->wait();
  return answer->ok;
}

bool forward_call(const std::string& url) {
  return kova_lib::proxy::forward({"GET", url, {}, std::nullopt}).ok();
}

size_t keep_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

bool direct_call(const std::string& url) {
  CURL* handle = curl_easy_init();
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  const bool ok = curl_easy_perform(handle) == CURLE_OK;
  curl_easy_cleanup(handle);
  return ok;
}

template <class Call>
double sequential_seconds(int count, const std::string& url, Call call) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (!call(url)) {
      std::fprintf(stderr, "a call failed\n");
      std::exit(1);
    }
  }
  return seconds_since(start);
}

double overlapping_command_seconds(int count, const std::string& url) {
  const auto start = Clock::now();
  std::vector<std::shared_ptr<Answer>> answers;
  for (int i = 0; i < count; ++i) answers.push_back(start_call(url));
  for (auto& answer : answers) {
    answer->wait();
    if (!answer->ok) std::exit(1);
  }
  return seconds_since(start);
}

double overlapping_direct_seconds(int count, const std::string& url) {
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back([&] {
      if (!direct_call(url)) std::exit(1);
    });
  for (auto& thread : threads) thread.join();
  return seconds_since(start);
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return 0;
}

// Child mode: one call for a body of `bytes`; prints the growth of the peak
// resident size over the size before the call, in KiB.
int memory_child(const std::string& url) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  command_call(url.substr(0, url.rfind('/')) + "/16");  // libraries and workers in place first
  const long before = status_kib("VmRSS");
  auto answer = start_call(url);
  answer->wait();
  if (!answer->ok) return 1;
  const long peak = status_kib("VmHWM");
  std::printf("%ld\n", peak - before);
  return 0;
}

double memory_ratio(const char* self, const std::string& url, long body_bytes) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = self, mode = "--memory-child", target = url;
  char* argv[] = {program.data(), mode.data(), target.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char chunk[64];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the memory run failed\n");
    std::exit(1);
  }
  return static_cast<double>(std::atol(text.c_str())) * 1024.0 / static_cast<double>(body_bytes);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    unsetenv(name);
  }
  if (argc == 3 && std::string(argv[1]) == "--memory-child") return memory_child(argv[2]);
  const int sequential = argc > 1 ? std::atoi(argv[1]) : 1000;
  constexpr int kOverlapping = 200;
  constexpr long kBigBody = 100L * 1000 * 1000;

  curl_global_init(CURL_GLOBAL_DEFAULT);
  Server server;
  const std::string url = server.url("/status/200?body=hello");
  sequential_seconds(50, url, direct_call);  // warm both paths up
  sequential_seconds(50, url, command_call);

  // Alternating rounds: each ratio compares the two paths within one round,
  // and the median of those is reported, so that other work on the machine
  // weighs on neither side more than on the other.
  constexpr int kRounds = 20;
  const int per_round = std::max(1, sequential / kRounds);
  std::vector<double> direct, command, in_thread, command_ratio, in_thread_ratio;
  for (int round = 0; round < kRounds; ++round) {
    double times[3] = {};
    // Each path goes first in turn, so that none always follows the same one.
    for (int turn = 0; turn < 3; ++turn) {
      switch (const int path = (round + turn) % 3) {
        case 0: times[path] = sequential_seconds(per_round, url, direct_call); break;
        case 1: times[path] = sequential_seconds(per_round, url, command_call); break;
        default: times[path] = sequential_seconds(per_round, url, forward_call);
      }
    }
    direct.push_back(per_round / times[0]);
    command.push_back(per_round / times[1]);
    in_thread.push_back(per_round / times[2]);
    command_ratio.push_back(times[0] / times[1]);
    in_thread_ratio.push_back(times[0] / times[2]);
  }
  std::printf("sequential: %d calls in %d rounds; libcurl directly %.0f/s, proxy_request %.0f/s; "
              "ratio %.2f (goal >= 0.80)\n",
              per_round * kRounds, kRounds, median(direct), median(command), median(command_ratio));
  // The same forwarder without the task: what the hand-over to a worker and back costs.
  std::printf("  forward() on the calling thread: %.0f/s; ratio %.2f\n", median(in_thread), median(in_thread_ratio));

  const double direct_overlap = overlapping_direct_seconds(kOverlapping, url);
  const double command_overlap = overlapping_command_seconds(kOverlapping, url);
  std::printf("overlapping: %d calls at once; libcurl directly %.3f s, proxy_request %.3f s; time ratio %.2f\n",
              kOverlapping, direct_overlap, command_overlap, command_overlap / direct_overlap);

  const double memory = memory_ratio(argv[0], server.url("/big/" + std::to_string(kBigBody)), kBigBody);
  std::printf("memory: peak growth for a %ld MB body is %.2f times the body (goal < 4)\n", kBigBody / 1000000, memory);
  return 0;
}
