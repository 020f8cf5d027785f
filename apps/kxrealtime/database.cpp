/*
 * Wraps one SQLite connection: opening it brings the tables up to date, and later calls run single
 * statements with bound values. Query and Exec both fetch a prepared statement from a cache keyed
 * by its SQL text and hand it to Step, which binds, runs and resets it. Changes that belong
 * together are wrapped in a Transaction, which rolls back unless Commit succeeded. SQLite errors
 * surface as DatabaseError, except in destructors.
 */
#include "apps/kxrealtime/database.h"

#include <sqlite3.h>

namespace kx::rtserver {
namespace {

// Each entry brings the layout one version forward (PRAGMA user_version counts them).
const char* const kLayout[] = {
    R"(CREATE TABLE accounts(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         device TEXT UNIQUE,
         secret TEXT NOT NULL,
         name TEXT NOT NULL,
         email TEXT NOT NULL DEFAULT '',
         level INTEGER NOT NULL DEFAULT 1,
         xp INTEGER NOT NULL DEFAULT 0,
         credits INTEGER NOT NULL DEFAULT 0,
         diamonds INTEGER NOT NULL DEFAULT 0,
         trophies INTEGER NOT NULL DEFAULT 0,
         laurels INTEGER NOT NULL DEFAULT 0,
         clan_id INTEGER NOT NULL DEFAULT 0,
         clan_rank INTEGER NOT NULL DEFAULT 0,
         clan_joined_ms INTEGER NOT NULL DEFAULT 0,
         clan_left_ms INTEGER NOT NULL DEFAULT 0,
         roster TEXT NOT NULL DEFAULT '',
         save_copy TEXT NOT NULL DEFAULT '',
         created_ms INTEGER NOT NULL);
       CREATE INDEX accounts_by_clan ON accounts(clan_id);
       CREATE TABLE clans(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         name TEXT NOT NULL,
         name_key TEXT NOT NULL UNIQUE,
         join_type INTEGER NOT NULL,
         min_trophies INTEGER NOT NULL,
         pattern INTEGER NOT NULL,
         background INTEGER NOT NULL,
         pattern_color TEXT NOT NULL,
         background_color TEXT NOT NULL,
         created_ms INTEGER NOT NULL);
       CREATE TABLE join_requests(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         clan_id INTEGER NOT NULL,
         account_id INTEGER NOT NULL,
         time_ms INTEGER NOT NULL,
         UNIQUE(clan_id, account_id));
       CREATE TABLE chat(
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         type INTEGER NOT NULL,
         clan_id INTEGER NOT NULL,
         account_id INTEGER NOT NULL,
         name TEXT NOT NULL,
         message TEXT NOT NULL,
         time_ms INTEGER NOT NULL);
       CREATE INDEX chat_by_room ON chat(type, clan_id, id);)",
};

}  // namespace

std::int64_t SqlRow::Int(std::size_t i) const {
  // A column index past the end throws std::out_of_range; a cell of another type gives 0.
  const auto* n = std::get_if<std::int64_t>(&cells.at(i));
  return n ? *n : 0;
}

std::string SqlRow::Text(std::size_t i) const {
  const auto* s = std::get_if<std::string>(&cells.at(i));
  return s ? *s : std::string();
}

Database::Database(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It holds the message and must
    // still be closed, so the text is copied first.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DatabaseError("cannot open " + file.string() + ": " + why);
  }
  // Waits up to five seconds for another connection's lock before a statement fails.
  sqlite3_busy_timeout(db_, 5000);
  Plain("PRAGMA journal_mode=WAL");
  Plain("PRAGMA synchronous=NORMAL");  // a killed process loses nothing committed
  const std::int64_t version = Query("PRAGMA user_version").at(0).Int(0);
  const auto known = static_cast<std::int64_t>(std::size(kLayout));
  // A file ahead of kLayout has tables this build does not know, so it is refused rather than
  // written to.
  if (version > known) throw DatabaseError(file.string() + " was written by a newer kxrealtime");
  // Entry v leads from version v to v + 1: a new file starts at 0, runs entry 0 and becomes
  // version 1. Files past an entry do not run it again, so a layout change needs a new entry at
  // the end, not an edit to an old one.
  for (std::int64_t v = version; v < known; ++v) {
    Transaction tx(*this);
    char* error = nullptr;
    // sqlite3_exec runs all the statements of an entry, where a prepared statement would hold just
    // the first.
    if (sqlite3_exec(db_, kLayout[v], nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : "unknown";
      sqlite3_free(error);
      throw DatabaseError("cannot lay out the tables: " + why);
    }
    Plain(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
    tx.Commit();
  }
}

Database::~Database() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Database::Plain(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw DatabaseError(std::string("database error: ") + sqlite3_errmsg(db_));
}

sqlite3_stmt* Database::Statement(std::string_view sql) {
  // The map's std::less<> lets a string_view be looked up without building a string. Entries stay
  // until the connection closes, so values belong in parameters; pasted into the SQL they would
  // add an entry for each value.
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    throw DatabaseError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_));
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

void Database::Step(sqlite3_stmt* stmt, std::initializer_list<SqlValue> params, std::vector<SqlRow>* rows) {
  sqlite3_reset(stmt);
  // sqlite3_reset keeps old bindings, so they are cleared separately.
  sqlite3_clear_bindings(stmt);
  // SQLite would treat a missing parameter as NULL without complaint.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
    throw DatabaseError("a statement got the wrong number of parameters");
  // Parameters are numbered from 1, columns from 0.
  int at = 1;
  for (const SqlValue& v : params) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(stmt, at, *n);
    else if (const auto* s = std::get_if<std::string>(&v))
      sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else sqlite3_bind_null(stmt, at);
    ++at;
  }
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // Copied before the reset, which may change the connection's message.
      const std::string why = sqlite3_errmsg(db_);
      sqlite3_reset(stmt);
      throw DatabaseError("database error: " + why);
    }
    if (!rows) continue;
    SqlRow& row = rows->emplace_back();
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: row.cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
        case SQLITE_NULL: row.cells.emplace_back(nullptr); break;
        default: {
          // Reals and blobs also arrive here as text. The text is fetched before its byte count,
          // so the count fits the converted form.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.cells.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
    }
  }
  // Ends the statement's read, which would otherwise hold its lock or snapshot until the next use.
  sqlite3_reset(stmt);
}

std::vector<SqlRow> Database::Query(std::string_view sql, std::initializer_list<SqlValue> params) {
  std::vector<SqlRow> rows;
  Step(Statement(sql), params, &rows);
  return rows;
}

std::int64_t Database::Exec(std::string_view sql, std::initializer_list<SqlValue> params) {
  Step(Statement(sql), params, nullptr);
  // Meaningful after INSERT, UPDATE or DELETE; other statements leave the previous count standing.
  return sqlite3_changes64(db_);
}

// Read it right after the insert: the next one replaces it, and an ignored insert leaves the older
// id.
std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// IMMEDIATE takes the write lock up front, so a wait for another writer happens here and not
// halfway through. SQLite transactions do not nest; opening a second one on this connection
// throws.
Database::Transaction::Transaction(Database& db) : db_(db) { db_.Plain("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::Commit() {
  // If COMMIT throws, open_ stays true and the destructor rolls back.
  db_.Plain("COMMIT");
  open_ = false;
}

}  // namespace kx::rtserver
