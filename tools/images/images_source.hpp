// Writes the C++ source that holds the compiled-in images as read-only data.
#pragma once

#include <string>

#include "rgba_image.hpp"

namespace kova_images {

// A translation unit defining kova_config::window_icon() and
// kova_config::tray_image() (declared in config/generated_images.hpp) over
// the given pixels.
std::string images_source(const RgbaImage& window_icon, const RgbaImage& tray_image);

}  // namespace kova_images
