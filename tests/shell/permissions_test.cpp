#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "manifest.hpp"
#include "permissions.hpp"

namespace crawlwatch {
namespace {

TEST(PermissionTable, GroupsAndCountsAllTiedToMain) {
  std::map<std::string, int> per_group;
  std::set<std::string_view> names;
  for (const PermissionEntry& e : permission_table()) {
    ++per_group[std::string(e.group)];
    EXPECT_TRUE(names.insert(e.command).second) << "duplicate " << e.command;
    EXPECT_EQ(e.window, "main");
  }
  const std::map<std::string, int> expected{
      {"app", 7},  {"event", 4},  {"image", 4},   {"menu", 21},  {"path", 7},  {"resources", 1},
      {"tray", 11}, {"webview", 4}, {"window", 26}, {"opener", 2}, {"http", 5}, {"credentials", 3},
      {"record", 3}, {"dialog", 5}, {"notification", 1}};
  EXPECT_EQ(per_group, expected);
  // the platform's table plus our credential, record, save-dialog and notification commands
  EXPECT_EQ(permission_table().size() - 12, 92u);
}

TEST(PermissionCheck, OwnOriginAndMainWindowOnly) {
  EXPECT_TRUE(command_allowed("opener_open_url", "main", kPageOrigin));
  EXPECT_TRUE(command_allowed("credentials_get", "main", kPageOrigin));
  EXPECT_TRUE(command_allowed("record_copy_write", "main", kPageOrigin));
  EXPECT_FALSE(command_allowed("record_copy_write", "main", "https://example.com"));
  EXPECT_TRUE(command_allowed("dialog_save_file", "main", kPageOrigin));
  EXPECT_FALSE(command_allowed("dialog_save_file", "main", "https://example.com"));
  EXPECT_FALSE(command_allowed("dialog_save_file", "other", kPageOrigin));
  EXPECT_TRUE(command_allowed("dialog_save_stream_append", "main", kPageOrigin));
  EXPECT_FALSE(command_allowed("dialog_save_stream_open", "main", "https://example.com"));
  EXPECT_FALSE(command_allowed("dialog_save_stream_commit", "other", kPageOrigin));
  EXPECT_TRUE(command_allowed("notification_send", "main", kPageOrigin));
  EXPECT_FALSE(command_allowed("notification_send", "main", "https://example.com"));
  EXPECT_FALSE(command_allowed("notification_send", "other", kPageOrigin));
  EXPECT_FALSE(command_allowed("opener_open_url", "other", kPageOrigin));
  EXPECT_FALSE(command_allowed("opener_open_url", "main", "https://example.com"));
  EXPECT_FALSE(command_allowed("opener_open_url", "main", "crawlwatch://evil"));
  EXPECT_FALSE(command_allowed("opener_open_url", "main", ""));
  EXPECT_FALSE(command_allowed("shell_execute", "main", kPageOrigin));
}

TEST(Scopes, OpenerAllowsFourSchemesHttpServiceNone) {
  for (const char* ok : {"https://example.com/x", "http://a", "mailto:a@b.c", "tel:+33100", "HTTPS://EXAMPLE.COM"})
    EXPECT_TRUE(opener_scope_allows(ok)) << ok;
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "crawlwatch://localhost/", "https:/x", ""})
    EXPECT_FALSE(opener_scope_allows(no)) << no;
  EXPECT_FALSE(http_scope_allows("https://example.com"));
  EXPECT_EQ(http_scope_refusal("https://example.com"), "url not allowed on the configured scope: https://example.com");
}

}  // namespace
}  // namespace crawlwatch
