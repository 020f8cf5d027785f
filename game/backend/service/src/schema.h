#pragma once
// The SQLite schema and its migrations.
#include "game/backend/service/store.h"

namespace kx::backend {

/// Newest schema version this program knows.
inline constexpr int kSchemaVersion = 1;

/// Brings the database of `session` to kSchemaVersion, one transaction per step; the version
/// reached. Throws StoreError for a database newer than this program.
int MigrateSqlite(StoreSession& session);

}  // namespace kx::backend
