// kova_image_gen --window-icon ICON.ico --tray-image IMAGE.png --output OUT.cpp
// Decodes the two compiled-in images at build time and writes them as C++
// source; any wrong size or translucent pixel fails the build.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "compiled_images.hpp"
#include "file_io.hpp"
#include "images_source.hpp"

namespace {

std::filesystem::path g_output;

// Removes an earlier output too, so a failed run leaves nothing that a later
// build could take for up to date.
int fail(const std::string& what, const std::string& message) {
  std::fprintf(stderr, "kova_image_gen: %s: %s\n", what.c_str(), message.c_str());
  std::error_code ignored;
  std::filesystem::remove(g_output, ignored);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) {
    options[argv[i]] = argv[i + 1];
  }
  const bool complete = argc == 7 && options.size() == 3 && options.count("--window-icon") &&
                        options.count("--tray-image") && options.count("--output");
  if (!complete) {
    std::fprintf(stderr, "usage: kova_image_gen --window-icon ICON.ico --tray-image IMAGE.png --output OUT.cpp\n");
    return 2;
  }
  const std::string& ico_path = options["--window-icon"];
  const std::string& png_path = options["--tray-image"];
  const std::string& out_path = options["--output"];
  g_output = out_path;

  auto ico_file = kova_images::read_whole_file(ico_path);
  if (!ico_file) return fail(ico_path, ico_file.error().message);
  auto window_icon = kova_images::load_window_icon(*ico_file);
  if (!window_icon) return fail(ico_path, window_icon.error().message);

  auto png_file = kova_images::read_whole_file(png_path);
  if (!png_file) return fail(png_path, png_file.error().message);
  auto tray_image = kova_images::load_tray_image(*png_file);
  if (!tray_image) return fail(png_path, tray_image.error().message);

  auto written = kova_images::replace_file(out_path, kova_images::images_source(*window_icon, *tray_image));
  if (!written) return fail(out_path, written.error().message);
  return 0;
}
