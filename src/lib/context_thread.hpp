// The thread that makes the generated application context: it needs a larger
// stack than the main thread guarantees.
#pragma once

#include <cstddef>
#include <functional>

#include "core/result.hpp"

namespace kova_lib {

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;  // 8 MiB
inline constexpr const char* kContextThreadName = "gen-app-context";

// Runs `work` on a new thread with an 8 MiB stack and that name, and waits
// for it. Fails only when the thread cannot be started.
fw::Result<void> run_on_context_thread(std::function<void()> work);

}  // namespace kova_lib
