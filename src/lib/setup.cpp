#include "lib/setup.hpp"

#include <system_error>
#include <thread>

#include "core/fatal.hpp"
#include "lib/tray.hpp"
#include "server/supervisor.hpp"

namespace kova_lib {

fw::Result<void> setup_app(const fw::AppHandle& app) {
  server::start_sidecar(app);

  if (auto tray = build_tray(app); !tray) return tray;

  auto window = app.get_window(kMainWindowLabel);
  if (!window) fw::fatal("no window labelled \"main\"");

  try {
    std::thread(show_main_window_after_delay, std::move(*window)).detach();
  } catch (const std::system_error& e) {
    fw::fatal(std::string("failed to spawn the delayed-display thread: ") + e.what());
  }
  return {};
}

void show_main_window_after_delay(fw::Window window) {
  std::this_thread::sleep_for(kMainWindowDelay);
  // Maximise before show, so the window first appears maximised. A refused
  // request means the application is already ending: nothing to do then.
  (void)window.maximize();
  (void)window.show();
  (void)window.set_focus();
}

}  // namespace kova_lib
