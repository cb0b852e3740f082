// The setup hook and the first display of the main window.
#pragma once

#include <chrono>

#include "core/app.hpp"

namespace kova_lib {

inline constexpr std::chrono::milliseconds kMainWindowDelay{1500};
inline constexpr const char* kMainWindowLabel = "main";

// Starts the local API server, builds the notification-area icon and starts
// the delayed display of the main window. An error is build_tray's.
fw::Result<void> setup_app(const fw::AppHandle& app);

// Body of the delayed-display thread: waits, then maximises, shows and focuses.
void show_main_window_after_delay(fw::Window window);

}  // namespace kova_lib
