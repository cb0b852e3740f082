/*
 * Turns file bytes into checked RGBA images: both loaders decode with decode_png and pass the
 * result through checked, so a wrong size or a translucent pixel comes back as an error result
 * instead of an image.
 */
#include "compiled_images.hpp"

#include <string>
#include <utility>

#include "ico_directory.hpp"
#include "image_checks.hpp"
#include "png_decode.hpp"

namespace kova_images {
namespace {

// A decode failure passes straight through; otherwise the image is kept only if it is side by side
// and fully opaque.
fw::Result<RgbaImage> checked(fw::Result<RgbaImage> decoded, std::uint32_t side) {
  if (!decoded) {
    return decoded;
  }
  if (auto ok = check_opaque_of_size(*decoded, side, side); !ok) {
    return ok.take_error();
  }
  return decoded;
}

}  // namespace

fw::Result<RgbaImage> load_window_icon(std::span<const std::uint8_t> ico_file) {
  auto entries = read_ico_directory(ico_file);
  if (!entries) {
    return entries.take_error();
  }
  // read_ico_directory fails when the image count is zero, so front() always has an entry here.
  const IcoEntry& first = entries->front();
  const auto bytes = ico_image_bytes(ico_file, first);
  if (!has_png_signature(bytes)) {
    return fw::make_error("the first icon image is not stored as PNG");
  }
  auto icon = checked(decode_png(bytes), kWindowIconSide);
  if (icon && (first.width != icon->width || first.height != icon->height)) {
    return fw::make_error("the icon directory says " + std::to_string(first.width) + "x" +
                          std::to_string(first.height) + " for a " + std::to_string(icon->width) + "x" +
                          std::to_string(icon->height) + " image");
  }
  return icon;
}

fw::Result<RgbaImage> load_tray_image(std::span<const std::uint8_t> png_file) {
  return checked(decode_png(png_file), kTrayImageSide);
}

}  // namespace kova_images
