// The access list resolved from config/capabilities at build time
// (tools/capability); its source is generated into the build tree.
#pragma once

#include "core/acl.hpp"

namespace kova_config {

fw::acl::Resolved resolved_access();

}  // namespace kova_config
