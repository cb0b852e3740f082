// The two images compiled into the program, made at build time from
// icons/icon.ico and icons/icon.png by tools/images (target kova_images).
// Nothing is decoded at run time: the pixels are read-only data.
#pragma once

#include "core/image.hpp"

namespace kova_config {

// The icon of every window that sets none of its own: the first (32 by 32)
// image of icons/icon.ico.
fw::Image window_icon();

// The notification-area icon: icons/icon.png, 512 by 512.
fw::Image tray_image();

}  // namespace kova_config
