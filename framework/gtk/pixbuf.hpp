// A compiled-in image as a GdkPixbuf.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/image.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {

// The pixels stay in the program's read-only data; the pixbuf only points at
// them. Null when GDK refuses the image.
inline GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      image.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
      static_cast<int>(image.width) * 4, nullptr, nullptr));
}

}  // namespace fw::gtk
