// Build-time resolution of the application's capabilities into the access
// list the program carries (fw::acl::Resolved).
//
// A permission manifest (one per plugin and per core module) declares:
//   "plugin":      its key: "fs", "dialog", ...; "core:window" for a core
//                  module, whose commands are called "plugin:window|...";
//   "commands":    every command the plugin has;
//   "permissions": [{identifier, description, commands: {allow, deny},
//                    scope: {allow, deny}}]; besides these, every command has
//                  "allow-<command>" and "deny-<command>" (underscores as
//                  hyphens), unless a listed permission takes that name;
//   "sets":        [{identifier, description, permissions: [...]}]; a member
//                  names a permission or set of this manifest, or "key:name"
//                  of another one.
// A capability: {identifier, description, windows: [patterns], webviews:
// [patterns], local (default true), remote: {urls: [patterns]}, permissions:
// ["key:name" | {identifier, allow, deny}]}.
#pragma once

#include <string>
#include <vector>

#include "core/acl.hpp"
#include "core/json_describe.hpp"
#include "core/result.hpp"

namespace capability {

// Capabilities are resolved in the order of their identifiers, so the scope
// record numbers do not depend on the order of the files.
fw::Result<fw::acl::Resolved> resolve(const std::vector<fw::Json>& capabilities,
                                      const std::vector<fw::Json>& manifests);

// The resolved list as plain JSON, keys in order (snapshots, diagnostics).
fw::Json describe(const fw::acl::Resolved& resolved);

// The C++ source defining kova_config::resolved_access() (config/access_list.hpp).
std::string render_cpp(const fw::acl::Resolved& resolved);

// The permission catalogue the manifests make, as plain JSON: the manifests
// in key order, each with its commands, its permissions (those it declares
// and the allow-/deny- pair of every command) and its sets.
fw::Result<fw::Json> describe_catalogue(const std::vector<fw::Json>& manifests);

// The C++ source defining kova_config::permission_catalogue(): the same
// catalogue as constant arrays.
fw::Result<std::string> render_catalogue_cpp(const std::vector<fw::Json>& manifests);

}  // namespace capability
