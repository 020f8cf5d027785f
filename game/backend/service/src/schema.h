#pragma once
// The schema and its migrations, for each engine.
#include "game/backend/service/store.h"

namespace kx::backend {

/// Newest schema version this program knows.
inline constexpr int kSchemaVersion = 1;

/// Brings the database of `session` to kSchemaVersion, one transaction per step; the version
/// reached. Throws StoreError for a database newer than this program.
int MigrateSqlite(StoreSession& session);
/// The same for a PostgreSQL database, in one transaction that other servers wait on.
int MigratePostgres(StoreSession& session);

}  // namespace kx::backend
