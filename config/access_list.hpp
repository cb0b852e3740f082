// The access list resolved from config/capabilities at build time, and the
// permission catalogue of the manifests it was resolved against
// (tools/capability); their source is generated into the build tree.
#pragma once

#include "core/acl.hpp"
#include "core/permission_catalogue.hpp"

namespace kova_config {

fw::acl::Resolved resolved_access();

// Constant data; the manifests in key order.
fw::acl::PermissionCatalogue permission_catalogue();

}  // namespace kova_config
