// The GTK 3 + WebKitGTK backend as the program's assembly takes it. Includes
// no platform header, so its users need none of GTK's.
#pragma once

#include <memory>

#include "core/backend.hpp"

namespace fw::gtk {

std::unique_ptr<Backend> make_backend();

}  // namespace fw::gtk
