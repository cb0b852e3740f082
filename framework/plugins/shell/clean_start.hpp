// What a started program inherits of signal handling: every signal at its
// default action and none blocked. GTK ignores SIGPIPE, for one, and an
// ignored signal stays ignored across exec. Only async-signal-safe calls, so
// this may run between fork and exec in a threaded process.
#pragma once

#include <signal.h>

namespace fw::shell {

inline void restore_default_signals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // SIGKILL, SIGSTOP and the C library's own signals refuse; that is fine.
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace fw::shell
