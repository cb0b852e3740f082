// The framework's catalogue of every permission a page could be granted, as
// the build generates it from the permission manifests of the core and of
// the plugins. Constant data in read-only memory: nothing parses or changes it
// at run time.
#pragma once

#include <span>
#include <string_view>

namespace fw::acl {

struct CataloguePermission {
  std::string_view identifier;              // "allow-write-file"
  std::span<const std::string_view> allow;  // the commands it grants
  std::span<const std::string_view> deny;   // the commands it refuses
  std::string_view scope;                   // {"allow": [...], "deny": [...]} as JSON; empty for none
};

struct CatalogueSet {
  std::string_view identifier;                    // "default"
  std::span<const std::string_view> permissions;  // a name of this manifest, or "key:name" of another
};

struct CatalogueManifest {
  std::string_view key;                        // "core", "core:window", "fs", ...
  std::span<const std::string_view> commands;  // by name
  // By identifier; besides those the manifest declares, "allow-<command>"
  // and "deny-<command>" for every command.
  std::span<const CataloguePermission> permissions;
  std::span<const CatalogueSet> sets;  // by identifier
};

// The manifests in the order of their keys.
using PermissionCatalogue = std::span<const CatalogueManifest>;

}  // namespace fw::acl
