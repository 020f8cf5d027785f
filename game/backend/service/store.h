#pragma once
// The service's database, behind an interface another engine (PostgreSQL) can fill: sessions
// run plain SQL with `?` parameters only (never text pasted into a statement), one
// transaction at a time. The schema is versioned; `Open` migrates it to the newest version.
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
  /// `busy`: another writer held the database too long; the request may be retried.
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

}  // namespace kx::backend
