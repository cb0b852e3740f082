// Which image of which icon file becomes each compiled-in image, and the
// checks it must pass before it is compiled in.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.hpp"
#include "rgba_image.hpp"

namespace kova_images {

inline constexpr std::uint32_t kWindowIconSide = 32;
inline constexpr std::uint32_t kTrayImageSide = 512;

// The first image of an .ico file, which must be a PNG-stored, opaque 32 by 32 image.
fw::Result<RgbaImage> load_window_icon(std::span<const std::uint8_t> ico_file);

// A PNG file that must be an opaque 512 by 512 image.
fw::Result<RgbaImage> load_tray_image(std::span<const std::uint8_t> png_file);

}  // namespace kova_images
