// Loaded with LD_PRELOAD into the program under test: the program's own end,
// its _Exit, first waits KOVA_HOLD_EXIT_MS milliseconds, so a test sees what
// the program did before it ended while it is still there. Both variables
// leave the environment at load, so nothing the program starts is held.
#define _GNU_SOURCE
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long hold_ms;

__attribute__((constructor)) static void take_hold(void) {
  const char* ms = getenv("KOVA_HOLD_EXIT_MS");
  if (ms) hold_ms = strtol(ms, NULL, 10);
  unsetenv("KOVA_HOLD_EXIT_MS");
  unsetenv("LD_PRELOAD");
}

void _Exit(int status) {
  struct timespec hold = {hold_ms / 1000, (hold_ms % 1000) * 1000000};
  while (nanosleep(&hold, &hold) != 0) {
  }
  for (;;) syscall(SYS_exit_group, status);
}
