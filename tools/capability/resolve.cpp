#include "resolve.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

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

}  // namespace

Result<Resolved> resolve(const std::vector<Json>& capabilities, const std::vector<Json>& manifests) {
  Catalogue catalogue;
  for (const Json& j : manifests) {
    auto m = read_manifest(j);
    if (!m) return m.take_error();
    std::string key = m->key;
    if (!catalogue.manifests.emplace(key, std::move(*m)).second)
      return make_error("two permission manifests for \"" + key + "\"");
  }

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

// A C++ string literal holding exactly the bytes of `s`.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal: at most three digits, never runs on
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string string_list(const std::vector<std::string>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + literal(v[i]);
  return out + "}";
}

std::string json_list(const std::vector<Json>& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::string("fw::Json::parse(") + literal(v[i].dump()) + ")";
  return out + "}";
}

void render_table(std::ostringstream& o, const char* field,
                  const std::map<std::string, std::vector<Grant>, std::less<>>& table) {
  for (const auto& [command, grants] : table) {
    o << "  r." << field << "[" << literal(command) << "] = {\n";
    for (const Grant& g : grants) {
      o << "      grant(" << (g.context == ExecutionContext::Local ? "fw::acl::ExecutionContext::Local"
                                                                    : "fw::acl::ExecutionContext::Remote")
        << ", " << literal(g.remote_url_pattern) << ", " << string_list(g.windows) << ", "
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
    o << "  r.global_scopes[" << literal(plugin) << "] = fw::acl::ScopeRecord{" << json_list(s.allow) << ", "
      << json_list(s.deny) << "};\n";
  o << "  return r;\n}\n\n}  // namespace kova_config\n";
  return o.str();
}

}  // namespace capability
