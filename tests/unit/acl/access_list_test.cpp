// The access list the build resolves from config/capabilities.
#include "config/access_list.hpp"

#include <gtest/gtest.h>

namespace {

// The rows are in sorted command order because the loop walks r.allowed from its start in step
// with them; a command added or renamed in the configuration shifts every later row.
TEST(ResolvedAccessList, IsExactlyTheGrantedTable) {
  fw::acl::Resolved r = kova_config::resolved_access();

  struct Row {
    const char* command;
    std::optional<std::uint64_t> scope;
  } rows[] = {
      {"plugin:dialog|open", std::nullopt}, {"plugin:dialog|save", std::nullopt},
      {"plugin:fs|open", 1},                {"plugin:fs|write", 1},
      {"plugin:fs|write_file", 1},          {"plugin:fs|write_text_file", 2},
  };
  ASSERT_EQ(r.allowed.size(), std::size(rows));
  auto it = r.allowed.begin();
  for (const auto& row : rows) {
    ASSERT_EQ(it->first, row.command);
    ASSERT_EQ(it->second.size(), 1u) << row.command;
    const fw::acl::Grant& g = it->second.front();
    EXPECT_EQ(g.context, fw::acl::ExecutionContext::Local) << row.command;
    EXPECT_TRUE(g.remote_url_pattern.empty());
    EXPECT_EQ(g.windows, std::vector<std::string>{"main"}) << row.command;
    EXPECT_TRUE(g.webviews.empty()) << row.command;
    // Scopes 1 and 2 hold the same record, as checked below, so only the id tells write_text_file
    // apart.
    EXPECT_EQ(g.scope_id, row.scope) << row.command;
    ++it;
  }

  EXPECT_TRUE(r.denied.empty());
  // Allows everything under $HOME and denies nothing.
  const fw::acl::ScopeRecord home{{fw::Json{{"path", "$HOME/**"}}}, {}};
  ASSERT_EQ(r.scopes.size(), 2u);
  EXPECT_EQ(r.scopes.at(1), home);
  EXPECT_EQ(r.scopes.at(2), home);
  EXPECT_TRUE(r.global_scopes.empty());
}

}  // namespace
