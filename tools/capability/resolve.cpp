#include "resolve.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "codegen/cpp_literal.hpp"

namespace capability {
namespace {

using fw::Json;
using fw::make_error;
using fw::Result;
using fw::acl::ExecutionContext;
using fw::acl::Grant;
using fw::acl::Resolved;
using fw::acl::ScopeRecord;

struct Permission {
  std::vector<std::string> allow, deny;  // command names
  std::vector<Json> scope_allow, scope_deny;
};

struct Manifest {
  std::string key;
  std::string command_prefix;  // "plugin:fs|"
  std::set<std::string> commands;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;
};

Result<std::vector<std::string>> strings(const Json& parent, const char* key, const std::string& where,
                                         bool required = false) {
  std::vector<std::string> out;
  auto it = parent.find(key);
  if (it == parent.end()) {
    if (required) return make_error(where + ": \"" + key + "\" is missing");
    return out;
  }
  if (!it->is_array()) return make_error(where + ": \"" + key + "\" must be a list of strings");
  for (const Json& v : *it) {
    if (!v.is_string()) return make_error(where + ": \"" + key + "\" must be a list of strings");
    out.push_back(v.get<std::string>());
  }
  return out;
}

Result<std::vector<Json>> values(const Json& parent, const char* key, const std::string& where) {
  std::vector<Json> out;
  auto it = parent.find(key);
  if (it == parent.end()) return out;
  if (!it->is_array()) return make_error(where + ": \"" + key + "\" must be a list");
  out.assign(it->begin(), it->end());
  return out;
}

Result<std::string> text(const Json& parent, const char* key, const std::string& where) {
  auto it = parent.find(key);
  if (it == parent.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return make_error(where + ": \"" + key + "\" must be a non-empty string");
  return it->get<std::string>();
}

Result<void> only_keys(const Json& j, std::initializer_list<const char*> keys, const std::string& where) {
  for (auto& [key, value] : j.items()) {
    (void)value;
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      return make_error(where + ": unknown key \"" + key + "\"");
  }
  return {};
}

std::string hyphenated(std::string s) {
  std::replace(s.begin(), s.end(), '_', '-');
  return s;
}

Result<Manifest> read_manifest(const Json& j) {
  if (!j.is_object()) return make_error("a permission manifest must be an object");
  auto key = text(j, "plugin", "permission manifest");
  if (!key) return key.take_error();
  std::string where = "permission manifest \"" + *key + "\"";
  if (auto r = only_keys(j, {"plugin", "description", "commands", "permissions", "sets"}, where); !r)
    return r.take_error();
  Manifest m;
  m.key = *key;
  std::string name = m.key.rfind("core:", 0) == 0 ? m.key.substr(5) : m.key;
  m.command_prefix = "plugin:" + name + "|";
  auto commands = strings(j, "commands", where);
  if (!commands) return commands.take_error();
  for (const auto& c : *commands) {
    if (c.empty() || c.find_first_of("|: ") != std::string::npos)
      return make_error(where + ": command name \"" + c + "\" is not valid");
    if (!m.commands.insert(c).second) return make_error(where + ": command \"" + c + "\" is listed twice");
  }
  for (const auto& c : m.commands) {
    m.permissions["allow-" + hyphenated(c)] = Permission{{c}, {}, {}, {}};
    m.permissions["deny-" + hyphenated(c)] = Permission{{}, {c}, {}, {}};
  }
  auto permissions = values(j, "permissions", where);
  if (!permissions) return permissions.take_error();
  std::set<std::string> explicit_ids;
  for (const Json& p : *permissions) {
    if (!p.is_object()) return make_error(where + ": a permission must be an object");
    auto id = text(p, "identifier", where);
    if (!id) return id.take_error();
    std::string pwhere = where + ", permission \"" + *id + "\"";
    if (auto r = only_keys(p, {"identifier", "description", "commands", "scope"}, pwhere); !r) return r.take_error();
    if (!explicit_ids.insert(*id).second) return make_error(pwhere + ": declared twice");
    Permission perm;
    if (auto c = p.find("commands"); c != p.end()) {
      if (!c->is_object()) return make_error(pwhere + ": \"commands\" must be an object");
      if (auto r = only_keys(*c, {"allow", "deny"}, pwhere + ", commands"); !r) return r.take_error();
      auto allow = strings(*c, "allow", pwhere);
      if (!allow) return allow.take_error();
      auto deny = strings(*c, "deny", pwhere);
      if (!deny) return deny.take_error();
      perm.allow = std::move(*allow);
      perm.deny = std::move(*deny);
    }
    for (const auto& list : {perm.allow, perm.deny})
      for (const auto& c : list)
        if (!m.commands.count(c)) return make_error(pwhere + ": command \"" + c + "\" is not declared");
    if (auto s = p.find("scope"); s != p.end()) {
      if (!s->is_object()) return make_error(pwhere + ": \"scope\" must be an object");
      if (auto r = only_keys(*s, {"allow", "deny"}, pwhere + ", scope"); !r) return r.take_error();
      auto allow = values(*s, "allow", pwhere + ", scope");
      if (!allow) return allow.take_error();
      auto deny = values(*s, "deny", pwhere + ", scope");
      if (!deny) return deny.take_error();
      perm.scope_allow = std::move(*allow);
      perm.scope_deny = std::move(*deny);
    }
    m.permissions[*id] = std::move(perm);
  }
  auto sets = values(j, "sets", where);
  if (!sets) return sets.take_error();
  for (const Json& s : *sets) {
    if (!s.is_object()) return make_error(where + ": a set must be an object");
    auto id = text(s, "identifier", where);
    if (!id) return id.take_error();
    std::string swhere = where + ", set \"" + *id + "\"";
    if (auto r = only_keys(s, {"identifier", "description", "permissions"}, swhere); !r) return r.take_error();
    if (m.permissions.count(*id) || m.sets.count(*id)) return make_error(swhere + ": the name is taken");
    auto members = strings(s, "permissions", swhere, true);
    if (!members) return members.take_error();
    m.sets[*id] = std::move(*members);
  }
  return m;
}

struct Catalogue {
  std::map<std::string, Manifest> manifests;

  // "key:name" -> (manifest, name).
  Result<std::pair<const Manifest*, std::string>> find(const std::string& id, const std::string& where) const {
    std::size_t colon = id.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == id.size())
      return make_error(where + ": \"" + id + "\" is not of the form plugin:permission");
    auto it = manifests.find(id.substr(0, colon));
    if (it == manifests.end()) return make_error(where + ": no permission manifest for \"" + id.substr(0, colon) + "\"");
    return std::pair<const Manifest*, std::string>{&it->second, id.substr(colon + 1)};
  }

  // Every permission a name stands for, sets expanded.
  Result<void> expand(const Manifest& m, const std::string& name, const std::string& where,
                      std::vector<std::string>& stack,
                      std::vector<std::pair<const Manifest*, const Permission*>>& out) const {
    std::string full = m.key + ":" + name;
    if (auto p = m.permissions.find(name); p != m.permissions.end()) {
      out.emplace_back(&m, &p->second);
      return {};
    }
    auto s = m.sets.find(name);
    if (s == m.sets.end()) return make_error(where + ": \"" + m.key + "\" has no permission or set \"" + name + "\"");
    if (std::find(stack.begin(), stack.end(), full) != stack.end())
      return make_error(where + ": the permission set \"" + full + "\" includes itself");
    stack.push_back(full);
    for (const auto& member : s->second) {
      const Manifest* target = &m;
      std::string member_name = member;
      if (member.find(':') != std::string::npos) {
        auto found = find(member, where);
        if (!found) return found.take_error();
        target = found->first;
        member_name = found->second;
      }
      if (auto r = expand(*target, member_name, where, stack, out); !r) return r;
    }
    stack.pop_back();
    return {};
  }
};

void add_grant(std::map<std::string, std::vector<Grant>, std::less<>>& table, const std::string& command,
               const Grant& g) {
  auto& list = table[command];
  if (std::find(list.begin(), list.end(), g) == list.end()) list.push_back(g);
}

struct CapabilityPlan {
  std::vector<std::string> windows, webviews;
  std::vector<Grant> contexts;  // one per content kind, without labels and scope
};

Result<CapabilityPlan> read_capability_head(const Json& c, const std::string& where) {
  if (auto r = only_keys(c, {"identifier", "description", "windows", "webviews", "local", "remote", "permissions"}, where); !r)
    return r.take_error();
  CapabilityPlan plan;
  auto windows = strings(c, "windows", where);
  if (!windows) return windows.take_error();
  auto webviews = strings(c, "webviews", where);
  if (!webviews) return webviews.take_error();
  plan.windows = std::move(*windows);
  plan.webviews = std::move(*webviews);
  if (plan.windows.empty() && plan.webviews.empty())
    return make_error(where + ": names no window or webview label pattern");
  for (const auto& p : plan.windows)
    if (p.empty()) return make_error(where + ": an empty window label pattern");
  bool local = true;
  if (auto l = c.find("local"); l != c.end()) {
    if (!l->is_boolean()) return make_error(where + ": \"local\" must be true or false");
    local = l->get<bool>();
  }
  if (local) plan.contexts.push_back(Grant{});
  if (auto r = c.find("remote"); r != c.end()) {
    if (!r->is_object()) return make_error(where + ": \"remote\" must be an object");
    if (auto k = only_keys(*r, {"urls"}, where + ", remote"); !k) return k.take_error();
    auto urls = strings(*r, "urls", where + ", remote", true);
    if (!urls) return urls.take_error();
    for (const auto& u : *urls) {
      Grant g;
      g.context = ExecutionContext::Remote;
      g.remote_url_pattern = u;
      plan.contexts.push_back(std::move(g));
    }
  }
  if (plan.contexts.empty()) return make_error(where + ": grants to no content (neither local nor remote)");
  return plan;
}

Result<Catalogue> read_catalogue(const std::vector<Json>& manifests) {
  Catalogue catalogue;
  for (const Json& j : manifests) {
    auto m = read_manifest(j);
    if (!m) return m.take_error();
    std::string key = m->key;
    if (!catalogue.manifests.emplace(key, std::move(*m)).second)
      return make_error("two permission manifests for \"" + key + "\"");
  }
  return catalogue;
}

// A permission's scope as one JSON object, or null when it has none.
Json scope_of(const Permission& p) {
  if (p.scope_allow.empty() && p.scope_deny.empty()) return nullptr;
  return Json{{"allow", p.scope_allow}, {"deny", p.scope_deny}};
}

}  // namespace

Result<Resolved> resolve(const std::vector<Json>& capabilities, const std::vector<Json>& manifests) {
  auto read = read_catalogue(manifests);
  if (!read) return read.take_error();
  const Catalogue& catalogue = *read;

  std::vector<const Json*> ordered;
  std::set<std::string> ids;
  for (const Json& c : capabilities) {
    if (!c.is_object()) return make_error("a capability must be an object");
    auto id = text(c, "identifier", "capability");
    if (!id) return id.take_error();
    if (!ids.insert(*id).second) return make_error("two capabilities named \"" + *id + "\"");
    ordered.push_back(&c);
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const Json* a, const Json* b) { return a->at("identifier") < b->at("identifier"); });

  // The catalogue has no manifest of the application's own commands, so the
  // list holds nothing for them and no permission applies to them.
  Resolved out;
  std::uint64_t next_scope = 1;
  for (const Json* cap : ordered) {
    const Json& c = *cap;
    std::string where = "capability \"" + c["identifier"].get<std::string>() + "\"";
    auto plan = read_capability_head(c, where);
    if (!plan) return plan.take_error();
    auto entries = values(c, "permissions", where);
    if (!entries) return entries.take_error();
    if (entries->empty()) return make_error(where + ": grants no permission");
    for (const Json& entry : *entries) {
      std::string id;
      std::vector<Json> entry_allow, entry_deny;
      if (entry.is_string()) {
        id = entry.get<std::string>();
      } else if (entry.is_object()) {
        auto eid = text(entry, "identifier", where);
        if (!eid) return eid.take_error();
        id = *eid;
        if (auto r = only_keys(entry, {"identifier", "allow", "deny"}, where + ", \"" + id + "\""); !r) return r.take_error();
        auto a = values(entry, "allow", where + ", \"" + id + "\"");
        if (!a) return a.take_error();
        auto d = values(entry, "deny", where + ", \"" + id + "\"");
        if (!d) return d.take_error();
        entry_allow = std::move(*a);
        entry_deny = std::move(*d);
      } else {
        return make_error(where + ": a permission entry must be a name or an object");
      }
      auto found = catalogue.find(id, where);
      if (!found) return found.take_error();
      std::vector<std::pair<const Manifest*, const Permission*>> perms;
      std::vector<std::string> stack;
      if (auto r = catalogue.expand(*found->first, found->second, where, stack, perms); !r) return r.take_error();

      // One scope record per distinct scope within the entry.
      std::map<std::pair<std::string, std::string>, std::uint64_t> entry_scopes;
      for (auto [m, p] : perms) {
        ScopeRecord record;
        record.allow = entry_allow;
        record.allow.insert(record.allow.end(), p->scope_allow.begin(), p->scope_allow.end());
        record.deny = entry_deny;
        record.deny.insert(record.deny.end(), p->scope_deny.begin(), p->scope_deny.end());
        bool scoped = !record.allow.empty() || !record.deny.empty();
        if (p->allow.empty() && p->deny.empty()) {
          // A scope without commands holds for every command of the plugin.
          if (!scoped) continue;
          std::string plugin = m->command_prefix.substr(7, m->command_prefix.size() - 8);
          auto& global = out.global_scopes[plugin];
          global.allow.insert(global.allow.end(), record.allow.begin(), record.allow.end());
          global.deny.insert(global.deny.end(), record.deny.begin(), record.deny.end());
          continue;
        }
        std::optional<std::uint64_t> scope_id;
        if (scoped) {
          auto key = std::make_pair(Json(record.allow).dump(), Json(record.deny).dump());
          auto it = entry_scopes.find(key);
          if (it == entry_scopes.end()) {
            it = entry_scopes.emplace(key, next_scope++).first;
            out.scopes[it->second] = std::move(record);
          }
          scope_id = it->second;
        }
        for (const Grant& context : plan->contexts) {
          Grant g = context;
          g.windows = plan->windows;
          g.webviews = plan->webviews;
          g.scope_id = scope_id;
          for (const auto& command : p->allow) add_grant(out.allowed, m->command_prefix + command, g);
          g.scope_id.reset();
          for (const auto& command : p->deny) add_grant(out.denied, m->command_prefix + command, g);
        }
      }
    }
  }
  return out;
}

namespace {

Json describe_grants(const std::map<std::string, std::vector<Grant>, std::less<>>& table) {
  Json out = Json::object();
  for (const auto& [command, grants] : table) {
    Json list = Json::array();
    for (const Grant& g : grants) {
      Json j = Json::object();
      j["context"] = g.context == ExecutionContext::Local ? Json("local") : Json({{"remote", g.remote_url_pattern}});
      j["windows"] = g.windows;
      j["webviews"] = g.webviews;
      j["scope"] = g.scope_id ? Json(*g.scope_id) : Json(nullptr);
      list.push_back(std::move(j));
    }
    out[command] = std::move(list);
  }
  return out;
}

Json describe_scope(const ScopeRecord& s) { return {{"allow", s.allow}, {"deny", s.deny}}; }

using kova_codegen::cpp_string_literal;

std::string string_list(const std::vector<std::string>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + cpp_string_literal(v[i]);
  return out + "}";
}

std::string json_list(const std::vector<Json>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::string("fw::Json::parse(") + cpp_string_literal(v[i].dump()) + ")";
  return out + "}";
}

void render_table(std::ostringstream& o, const char* field,
                  const std::map<std::string, std::vector<Grant>, std::less<>>& table) {
  for (const auto& [command, grants] : table) {
    o << "  r." << field << "[" << cpp_string_literal(command) << "] = {\n";
    for (const Grant& g : grants) {
      o << "      grant(" << (g.context == ExecutionContext::Local ? "fw::acl::ExecutionContext::Local"
                                                                    : "fw::acl::ExecutionContext::Remote")
        << ", " << cpp_string_literal(g.remote_url_pattern) << ", " << string_list(g.windows) << ", "
        << string_list(g.webviews) << ", "
        << (g.scope_id ? "std::uint64_t{" + std::to_string(*g.scope_id) + "}" : std::string("std::nullopt"))
        << "),\n";
    }
    o << "  };\n";
  }
}

}  // namespace

Json describe(const Resolved& r) {
  Json out = Json::object();
  out["allowed"] = describe_grants(r.allowed);
  out["denied"] = describe_grants(r.denied);
  Json scopes = Json::object();
  for (const auto& [id, s] : r.scopes) scopes[std::to_string(id)] = describe_scope(s);
  out["scopes"] = std::move(scopes);
  Json global = Json::object();
  for (const auto& [plugin, s] : r.global_scopes) global[plugin] = describe_scope(s);
  out["global_scopes"] = std::move(global);
  return out;
}

std::string render_cpp(const Resolved& r) {
  std::ostringstream o;
  o << "// Generated by tools/capability/gen_access_list from config/capabilities and the\n"
       "// permission manifests. Do not edit.\n"
       "#include \"config/access_list.hpp\"\n\n"
       "#include <cstdint>\n#include <optional>\n\n"
       "namespace kova_config {\nnamespace {\n\n"
       "[[maybe_unused]] fw::acl::Grant grant(fw::acl::ExecutionContext context, const char* url,\n"
       "                     std::vector<std::string> windows, std::vector<std::string> webviews,\n"
       "                     std::optional<std::uint64_t> scope) {\n"
       "  fw::acl::Grant g;\n  g.context = context;\n  g.remote_url_pattern = url;\n"
       "  g.windows = std::move(windows);\n  g.webviews = std::move(webviews);\n  g.scope_id = scope;\n"
       "  return g;\n}\n\n}  // namespace\n\n"
       "fw::acl::Resolved resolved_access() {\n  fw::acl::Resolved r;\n";
  render_table(o, "allowed", r.allowed);
  render_table(o, "denied", r.denied);
  for (const auto& [id, s] : r.scopes)
    o << "  r.scopes[" << id << "] = fw::acl::ScopeRecord{" << json_list(s.allow) << ", " << json_list(s.deny) << "};\n";
  for (const auto& [plugin, s] : r.global_scopes)
    o << "  r.global_scopes[" << cpp_string_literal(plugin) << "] = fw::acl::ScopeRecord{" << json_list(s.allow) << ", "
      << json_list(s.deny) << "};\n";
  o << "  return r;\n}\n\n}  // namespace kova_config\n";
  return o.str();
}

Result<Json> describe_catalogue(const std::vector<Json>& manifests) {
  auto catalogue = read_catalogue(manifests);
  if (!catalogue) return catalogue.take_error();
  Json out = Json::array();
  for (const auto& [key, m] : catalogue->manifests) {
    Json permissions = Json::array();
    for (const auto& [id, p] : m.permissions) {
      permissions.push_back({{"identifier", id}, {"allow", p.allow}, {"deny", p.deny}, {"scope", scope_of(p)}});
    }
    Json sets = Json::array();
    for (const auto& [id, members] : m.sets) sets.push_back({{"identifier", id}, {"permissions", members}});
    out.push_back({{"key", key}, {"commands", m.commands}, {"permissions", std::move(permissions)},
                   {"sets", std::move(sets)}});
  }
  return out;
}

namespace {

// A constant array of texts named `name`, or nothing for an empty list; the
// span that refers to it.
std::string text_array(std::ostringstream& o, const std::string& name, const std::vector<std::string>& texts) {
  if (texts.empty()) return "{}";
  o << "constexpr std::string_view " << name << "[] = {";
  for (std::size_t i = 0; i < texts.size(); ++i) o << (i ? ", " : "") << cpp_string_literal(texts[i]) << "sv";
  o << "};\n";
  return name;
}

}  // namespace

Result<std::string> render_catalogue_cpp(const std::vector<Json>& manifests) {
  auto catalogue = read_catalogue(manifests);
  if (!catalogue) return catalogue.take_error();
  std::ostringstream o;
  o << "// The permission catalogue, from the permission manifests. Do not edit.\n"
       "#include \"config/access_list.hpp\"\n\n"
       "#include <string_view>\n\n"
       "namespace kova_config {\nnamespace {\n\n"
       "using namespace std::string_view_literals;\n\n";
  std::vector<std::string> manifest_rows;
  std::size_t index = 0;
  for (const auto& [key, m] : catalogue->manifests) {
    const std::string n = std::to_string(index++);
    o << "// " << key << "\n";
    const std::string commands = text_array(o, "kCommands" + n, {m.commands.begin(), m.commands.end()});
    std::vector<std::string> permission_rows;
    std::size_t p_index = 0;
    for (const auto& [id, p] : m.permissions) {
      const std::string pn = n + "_" + std::to_string(p_index++);
      const std::string allow = text_array(o, "kAllow" + pn, p.allow);
      const std::string deny = text_array(o, "kDeny" + pn, p.deny);
      const Json scope = scope_of(p);
      permission_rows.push_back("{" + cpp_string_literal(id) + "sv, " + allow + ", " + deny + ", " +
                                (scope.is_null() ? std::string("{}") : cpp_string_literal(scope.dump()) + "sv") + "}");
    }
    std::vector<std::string> set_rows;
    std::size_t s_index = 0;
    for (const auto& [id, members] : m.sets) {
      const std::string members_name = text_array(o, "kSet" + n + "_" + std::to_string(s_index++), members);
      set_rows.push_back("{" + cpp_string_literal(id) + "sv, " + members_name + "}");
    }
    auto table = [&](const char* type, const std::string& name, const std::vector<std::string>& rows) {
      if (rows.empty()) return std::string("{}");
      o << "constexpr fw::acl::" << type << " " << name << "[] = {\n";
      for (const std::string& row : rows) o << "    " << row << ",\n";
      o << "};\n";
      return name;
    };
    const std::string permissions = table("CataloguePermission", "kPermissions" + n, permission_rows);
    const std::string sets = table("CatalogueSet", "kSets" + n, set_rows);
    o << "\n";
    manifest_rows.push_back("{" + cpp_string_literal(key) + "sv, " + commands + ", " + permissions + ", " + sets + "}");
  }
  o << "constexpr fw::acl::CatalogueManifest kManifests[] = {\n";
  for (const std::string& row : manifest_rows) o << "    " << row << ",\n";
  o << "};\n\n}  // namespace\n\n"
       "fw::acl::PermissionCatalogue permission_catalogue() { return kManifests; }\n\n"
       "}  // namespace kova_config\n";
  return o.str();
}

}  // namespace capability
