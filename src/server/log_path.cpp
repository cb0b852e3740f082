/*
 * Works out the sidecar log's path from an environment lookup, then appends KOVA/sidecar.log. The
 * overload with no arguments applies the same rules to the process environment.
 */
#include "server/log_path.hpp"

#include "encoding/utf8.hpp"

namespace kova_lib::server {

std::optional<std::filesystem::path> sidecar_log_path(const fw::EnvironmentLookup& environment) {
  std::filesystem::path data_folder;
#ifdef _WIN32
  auto local_app_data = environment("LOCALAPPDATA");
  if (!local_app_data || !fw::encoding::is_valid_utf8(*local_app_data)) return std::nullopt;
  // The text is read as UTF-8 by u8path, which is why it is validated first.
  data_folder = std::filesystem::u8path(*local_app_data);
#else
  // Relative values of XDG_DATA_HOME are invalid and to be ignored.
  auto xdg_data_home = environment("XDG_DATA_HOME");
  // An empty or relative XDG_DATA_HOME falls back to HOME. An absolute one that is not valid UTF-8
  // yields nothing, with no fallback.
  if (xdg_data_home && !xdg_data_home->empty() && xdg_data_home->front() == '/') {
    if (!fw::encoding::is_valid_utf8(*xdg_data_home)) return std::nullopt;
    data_folder = *xdg_data_home;
  } else {
    auto home = environment("HOME");
    if (!home || home->empty() || !fw::encoding::is_valid_utf8(*home)) return std::nullopt;
    data_folder = std::filesystem::path(*home) / ".local" / "share";
  }
#endif
  return data_folder / "KOVA" / "sidecar.log";
}

std::optional<std::filesystem::path> sidecar_log_path() { return sidecar_log_path(fw::process_environment()); }

}  // namespace kova_lib::server
