// The service's store on SQLite: WAL journal, a busy timeout so writers queue instead of
// failing, and schema migrations applied in order at open (PRAGMA user_version).
#include <sqlite3.h>

#include <map>
#include <mutex>

#include "game/backend/service/src/schema.h"
#include "game/backend/service/store.h"

namespace kx::backend {

std::int64_t SqlRow::Int(std::size_t i) const {
  const SqlValue& v = columns.at(i);
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  return 0;
}

const std::string& SqlRow::Text(std::size_t i) const {
  static const std::string empty;
  const SqlValue& v = columns.at(i);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<Blob>(&v)) return b->bytes;
  return empty;
}

namespace {

constexpr int kBusyTimeoutMs = 10'000;

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

class SqliteSession final : public StoreSession {
 public:
  SqliteSession(const std::filesystem::path& file, std::shared_ptr<std::mutex> writers) : writers_(std::move(writers)) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open the database " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    Exec("PRAGMA journal_mode=WAL");
    // NORMAL in WAL mode survives a crash of the process; only a power cut may lose the last commits.
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~SqliteSession() override {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  // Writers of this process queue on a lock instead of SQLite's sleeping busy handler (which
  // lets a writer starve for seconds under load); other processes still meet the busy timeout.
  void Begin(bool write) override {
    std::unique_lock<std::mutex> lock;
    if (write) lock = std::unique_lock(*writers_);
    Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    writeLock_ = std::move(lock);
    inTx_ = true;
  }
  void Commit() override {
    Exec("COMMIT");
    inTx_ = false;
    writeLock_ = {};
  }
  void Rollback() override {
    if (!inTx_) return;
    inTx_ = false;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    writeLock_ = {};
  }

  std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
    std::vector<SqlRow> rows;
    Run(sql, params, &rows);
    return rows;
  }
  std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    Run(sql, params, nullptr);
    return sqlite3_changes64(db_);
  }

 private:
  sqlite3_stmt* Prepare(std::string_view sql) {
    std::string key(sql);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
      throw StoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_), IsBusy(rc));
    cache_.emplace(std::move(key), stmt);
    return stmt;
  }

  void Run(std::string_view sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows) {
    sqlite3_stmt* stmt = Prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
      throw StoreError("statement parameter count mismatch");
    for (std::size_t i = 0; i < params.size(); ++i) {
      int at = static_cast<int>(i + 1);
      const SqlValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) {
        sqlite3_bind_null(stmt, at);
      } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, at, *n);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        const std::string& b = std::get<Blob>(v).bytes;
        sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_TRANSIENT);
      }
    }
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw StoreError("database error: " + why, IsBusy(rc));
      }
      if (!rows) continue;
      SqlRow row;
      int n = sqlite3_column_count(stmt);
      row.columns.reserve(n);
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL: row.columns.emplace_back(nullptr); break;
          case SQLITE_INTEGER:
            row.columns.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
            break;
          case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, c);
            int len = sqlite3_column_bytes(stmt, c);
            row.columns.emplace_back(Blob{std::string(static_cast<const char*>(p), p ? len : 0)});
            break;
          }
          default: {
            const unsigned char* p = sqlite3_column_text(stmt, c);
            int len = sqlite3_column_bytes(stmt, c);
            row.columns.emplace_back(std::string(reinterpret_cast<const char*>(p), p ? len : 0));
          }
        }
      }
      rows->push_back(std::move(row));
    }
    sqlite3_reset(stmt);
  }

  sqlite3* db_ = nullptr;
  bool inTx_ = false;
  std::shared_ptr<std::mutex> writers_;
  std::unique_lock<std::mutex> writeLock_;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::filesystem::path file) : file_(std::move(file)) {
    auto s = Connect();
    version_ = MigrateSqlite(*s);
  }
  std::unique_ptr<StoreSession> Connect() override { return std::make_unique<SqliteSession>(file_, writers_); }
  int SchemaVersion() const override { return version_; }

 private:
  std::filesystem::path file_;
  std::shared_ptr<std::mutex> writers_ = std::make_shared<std::mutex>();
  int version_ = 0;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::filesystem::path& file) {
  return std::make_unique<SqliteStore>(file);
}

}  // namespace kx::backend
