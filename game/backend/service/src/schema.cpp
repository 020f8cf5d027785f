#include "game/backend/service/src/schema.h"

#include <string>
#include <vector>

namespace kx::backend {

namespace {

// Step N brings version N-1 to N. Never edit a released step; add a new one.
const std::vector<std::vector<const char*>>& Steps() {
  static const std::vector<std::vector<const char*>> steps = {
      {
          R"(CREATE TABLE accounts (
               id TEXT PRIMARY KEY, id_prefix TEXT NOT NULL UNIQUE, entity_id TEXT NOT NULL UNIQUE,
               created_ms INTEGER NOT NULL, last_login_ms INTEGER NOT NULL DEFAULT 0,
               username TEXT, username_key TEXT UNIQUE, email TEXT, email_key TEXT UNIQUE,
               password_hash TEXT, display_name TEXT UNIQUE, contact_email TEXT, contact_status TEXT,
               platform_email TEXT, failed_logins INTEGER NOT NULL DEFAULT 0,
               failed_window_ms INTEGER NOT NULL DEFAULT 0))",
          R"(CREATE TABLE login_links (
               kind TEXT NOT NULL, external_id TEXT NOT NULL, account_id TEXT NOT NULL REFERENCES accounts(id),
               PRIMARY KEY (kind, external_id)))",
          R"(CREATE TABLE sessions (
               ticket_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id),
               expires_ms INTEGER NOT NULL))",
          "CREATE INDEX sessions_expiry ON sessions(expires_ms)",
          "CREATE TABLE used_auth_codes (nonce TEXT PRIMARY KEY, expires_ms INTEGER NOT NULL)",
          "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
          R"(CREATE TABLE user_data (
               account_id TEXT NOT NULL REFERENCES accounts(id), key TEXT NOT NULL, value TEXT NOT NULL,
               updated_ms INTEGER NOT NULL, PRIMARY KEY (account_id, key)))",
          R"(CREATE TABLE outbox (
               id INTEGER PRIMARY KEY, kind TEXT NOT NULL, address TEXT NOT NULL, account_id TEXT,
               token TEXT, created_ms INTEGER NOT NULL, done INTEGER NOT NULL DEFAULT 0))",
          R"(CREATE TABLE stats (
               account_id TEXT NOT NULL REFERENCES accounts(id), name TEXT NOT NULL, value INTEGER NOT NULL,
               updated_ms INTEGER NOT NULL, PRIMARY KEY (account_id, name)))",
          "CREATE INDEX stats_rank ON stats(name, value DESC, updated_ms, account_id)",
          R"(CREATE TABLE friends (
               account_id TEXT NOT NULL REFERENCES accounts(id), friend_id TEXT NOT NULL REFERENCES accounts(id),
               seq INTEGER NOT NULL, PRIMARY KEY (account_id, friend_id)))",
          R"(CREATE TABLE files (
               entity_id TEXT NOT NULL, name TEXT NOT NULL, content BLOB NOT NULL, size INTEGER NOT NULL,
               updated_ms INTEGER NOT NULL, PRIMARY KEY (entity_id, name)))",
          R"(CREATE TABLE uploads (
               entity_id TEXT NOT NULL, name TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,
               expires_ms INTEGER NOT NULL, content BLOB, PRIMARY KEY (entity_id, name)))",
          R"(CREATE TABLE downloads (
               token_hash TEXT PRIMARY KEY, entity_id TEXT NOT NULL, name TEXT NOT NULL,
               expires_ms INTEGER NOT NULL))",
          "CREATE INDEX downloads_expiry ON downloads(expires_ms)",
          R"(CREATE TABLE policies (
               entity_id TEXT NOT NULL, seq INTEGER NOT NULL, resource TEXT NOT NULL, action TEXT NOT NULL,
               effect TEXT NOT NULL, principal TEXT NOT NULL, comment TEXT NOT NULL,
               PRIMARY KEY (entity_id, seq)))",
          R"(CREATE TABLE entity_groups (
               id TEXT PRIMARY KEY, name TEXT NOT NULL, created_ms INTEGER NOT NULL))",
          R"(CREATE TABLE group_members (
               group_id TEXT NOT NULL REFERENCES entity_groups(id) ON DELETE CASCADE, entity_id TEXT NOT NULL,
               role_id TEXT NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id)))",
          "CREATE INDEX group_members_entity ON group_members(entity_id)",
          R"(CREATE TABLE group_applications (
               group_id TEXT NOT NULL REFERENCES entity_groups(id) ON DELETE CASCADE, entity_id TEXT NOT NULL,
               expires_ms INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id)))",
          R"(CREATE TABLE group_invitations (
               group_id TEXT NOT NULL REFERENCES entity_groups(id) ON DELETE CASCADE, entity_id TEXT NOT NULL,
               role_id TEXT NOT NULL, expires_ms INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id)))",
      },
  };
  return steps;
}

int UserVersion(StoreSession& s) {
  auto rows = s.Query("PRAGMA user_version");
  return rows.empty() ? 0 : static_cast<int>(rows[0].Int(0));
}

}  // namespace

int MigrateSqlite(StoreSession& s) {
  const auto& steps = Steps();
  static_assert(kSchemaVersion >= 1);
  int version = UserVersion(s);
  if (version > static_cast<int>(steps.size()))
    throw StoreError("the database's schema version " + std::to_string(version) +
                     " is newer than this program knows (" + std::to_string(steps.size()) + ")");
  while (version < static_cast<int>(steps.size())) {
    s.Begin(true);
    try {
      if (UserVersion(s) == version) {  // another process may have migrated meanwhile
        for (const char* sql : steps[version]) s.Exec(sql);
        s.Exec("PRAGMA user_version = " + std::to_string(version + 1));
      }
      s.Commit();
    } catch (...) {
      s.Rollback();
      throw;
    }
    version = UserVersion(s);
  }
  return version;
}

}  // namespace kx::backend
