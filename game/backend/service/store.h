#pragma once
// The service's database, behind one interface with two engines: SQLite (one machine, the
// default and the embedded store) and PostgreSQL (several servers over one database). Sessions
// run plain SQL with `?` parameters only (never text pasted into a statement), one transaction
// at a time; the statements the service runs mean the same on both. The schema is versioned;
// opening a store migrates it to the newest version.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kx::backend {

/// Bytes stored as a binary value (file contents).
struct Blob {
  std::string bytes;
};

/// One parameter or column value.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;

/// One result row, columns in select order.
struct SqlRow {
  std::vector<SqlValue> columns;
  /// Column `i` as an integer (0 for null).
  std::int64_t Int(std::size_t i) const;
  /// Column `i` as text or bytes ("" for null).
  const std::string& Text(std::size_t i) const;
  bool IsNull(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(columns.at(i)); }
};

/// A failure of the database itself (not of a request); the transaction is rolled back.
class StoreError : public std::runtime_error {
 public:
  /// `busy`: another writer held the database too long, or a concurrent transaction (another
  /// server's) conflicted with this one, or the connection was lost; the request may be retried.
  StoreError(const std::string& what, bool busy = false) : std::runtime_error(what), busy_(busy) {}
  bool busy() const { return busy_; }

 private:
  bool busy_;
};

/// One connection; used by one thread at a time.
class StoreSession {
 public:
  virtual ~StoreSession() = default;
  /// Starts a transaction; `write` takes the write lock at once.
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  /// Rolls back (no effect outside a transaction).
  virtual void Rollback() = 0;
  /// Runs one statement with `params` bound to its `?` in order; the rows it returns.
  virtual std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  /// Runs one statement; the number of rows it changed.
  virtual std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  /// A new connection to the same database.
  virtual std::unique_ptr<StoreSession> Connect() = 0;
  /// Schema version after migration.
  virtual int SchemaVersion() const = 0;
};

/// Opens (creating when needed) the SQLite database `file` in WAL mode and migrates its schema.
/// Throws
/// StoreError when the file cannot be opened or is newer than this program knows.
std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file);

/// Opens the PostgreSQL database `url` (a libpq "postgresql://" URL) and migrates its schema;
/// every transaction is serializable. Throws StoreError (the password never in its text).
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

/// True when `location` is a PostgreSQL URL ("postgresql://" or "postgres://").
bool IsPostgresUrl(std::string_view location);

/// `url` with any password in it (user info or a "password=" parameter) shown as "***".
std::string RedactedDatabaseUrl(std::string_view url);

/// A PostgreSQL URL opens that database; anything else is an SQLite file.
std::unique_ptr<Store> OpenStore(const std::string& location);

}  // namespace kx::backend
