// Writes KOVA_BENCH_LINES lines of 80 bytes (79 and a line feed) to standard
// output as fast as it can, then exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main() {
  const char* count_text = std::getenv("KOVA_BENCH_LINES");
  long count = count_text ? std::atol(count_text) : 1'000'000;
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  char line[81];
  for (long i = 0; i < count; ++i) {
    int n = std::snprintf(line, sizeof line, "%010ld GET /api/items?page=%ld 200 application/json keep-alive ", i, i % 97);
    std::memset(line + n, 'x', 79 - n);
    line[79] = '\n';
    std::fwrite(line, 1, 80, stdout);
  }
  return 0;
}
