#pragma once
// The server's SQLite database: statements with `?` parameters bound in order (values are never
// pasted into SQL), WAL journal so each committed request survives the process being killed.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kx::rtserver {

/// A failure of the database itself.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One bound parameter or column.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

/// One result row.
struct SqlRow {
  std::vector<SqlValue> cells;
  /// Column `i` as an integer (0 when null or text).
  std::int64_t Int(std::size_t i) const;
  /// Column `i` as text ("" when null or a number).
  std::string Text(std::size_t i) const;
};

/// One connection, used by one thread.
class Database {
 public:
  /// Opens or creates `file` and brings its tables to the current layout. Throws DatabaseError.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs one statement with `params`; its rows.
  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> params = {});
  /// Runs one statement with `params`; the number of rows it changed.
  std::int64_t Exec(std::string_view sql, std::initializer_list<SqlValue> params = {});
  /// Row id of the last insert.
  std::int64_t LastInsertId() const;

  /// A write transaction: committed by `Commit`, rolled back when left without it.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    Database& db_;
    bool open_ = true;
  };

 private:
  sqlite3_stmt* Statement(std::string_view sql);
  void Step(sqlite3_stmt* stmt, std::initializer_list<SqlValue> params, std::vector<SqlRow>* rows);
  void Plain(const char* sql);
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace kx::rtserver
