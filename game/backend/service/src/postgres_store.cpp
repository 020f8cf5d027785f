// The service's store on PostgreSQL (libpq), for several servers sharing one database. Every
// transaction is SERIALIZABLE, so whatever two servers do at once ends as if one had run after
// the other; a transaction the server aborts for a conflict (or a lost connection) is reported
// busy and the service runs the request again.
#include <libpq-fe.h>

#include <charconv>
#include <map>

#include "game/backend/service/src/schema.h"
#include "game/backend/service/store.h"

namespace kx::backend {

bool IsPostgresUrl(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string RedactedDatabaseUrl(std::string_view url) {
  std::string out(url);
  // postgresql://user:PASSWORD@host/...: the password in the user info.
  auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    auto start = scheme + 3;
    auto end = out.find_first_of("/?", start);
    auto at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= start) {
      auto colon = out.find(':', start);
      if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
  }
  // ...?password=PASSWORD&...: the password as a parameter.
  for (std::size_t at = out.find('?'); at != std::string::npos; at = out.find('&', at + 1)) {
    const std::string_view key = "password=";
    if (out.compare(at + 1, key.size(), key) != 0) continue;
    auto from = at + 1 + key.size();
    auto to = out.find('&', from);
    out.replace(from, (to == std::string::npos ? out.size() : to) - from, "***");
  }
  return out;
}

namespace {

// Type ids of the server's built-in types (pg_type.oid; fixed since the first releases).
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23;

// SQLSTATEs after which running the whole request again can succeed.
bool IsRetryable(const char* state) {
  if (!state) return false;
  std::string_view s(state);
  return s == "40001" /* serialization failure */ || s == "40P01" /* deadlock */ ||
         s == "23505" /* unique key taken by a concurrent insert */ || s.starts_with("08") /* connection */ ||
         s == "57P01" /* server shut down the connection */;
}

/// `sql` with each `?` outside quotes numbered as PostgreSQL writes parameters ($1, $2, ...).
std::string NumberParameters(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// A bytea column in the server's text form ("\x" and hex digits).
std::string DecodeBytea(const char* text, int len) {
  std::string out;
  if (len < 2 || text[0] != '\\' || text[1] != 'x') throw StoreError("unexpected binary column encoding");
  out.reserve(static_cast<std::size_t>(len - 2) / 2);
  for (int i = 2; i + 1 < len; i += 2) {
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) throw StoreError("unexpected binary column encoding");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

SqlValue ColumnValue(const PGresult* res, int row, int col) {
  if (PQgetisnull(res, row, col)) return nullptr;
  const char* text = PQgetvalue(res, row, col);
  int len = PQgetlength(res, row, col);
  switch (PQftype(res, col)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid: {
      std::int64_t v = 0;
      std::from_chars(text, text + len, v);
      return v;
    }
    case kBoolOid: return static_cast<std::int64_t>(len > 0 && text[0] == 't');
    case kByteaOid: return Blob{DecodeBytea(text, len)};
    default: return std::string(text, static_cast<std::size_t>(len));
  }
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresSession final : public StoreSession {
 public:
  explicit PostgresSession(const std::string& url) : url_(url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw StoreError("cannot connect to the database " + RedactedDatabaseUrl(url) + ": " + Trimmed(why), true);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);  // "table exists" notices and the like
  }
  ~PostgresSession() override { PQfinish(conn_); }

  void Begin(bool write) override {
    Reconnect();
    // Readers are serializable too (a reader beside two writers sees a state some serial order
    // made); declared read-only, the server can let them go without conflicts once safe.
    Simple(write ? "BEGIN ISOLATION LEVEL SERIALIZABLE" : "BEGIN ISOLATION LEVEL SERIALIZABLE READ ONLY");
  }
  void Commit() override { Simple("COMMIT"); }
  void Rollback() override {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    Result r(PQexec(conn_, "ROLLBACK"));
  }

  std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result res = Run(sql, params);
    std::vector<SqlRow> rows;
    int n = PQntuples(res.get()), cols = PQnfields(res.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
      SqlRow row;
      row.columns.reserve(static_cast<std::size_t>(cols));
      for (int c = 0; c < cols; ++c) row.columns.push_back(ColumnValue(res.get(), r, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    Result res = Run(sql, params);
    const char* changed = PQcmdTuples(res.get());
    std::int64_t n = 0;
    if (changed && *changed) std::from_chars(changed, changed + std::char_traits<char>::length(changed), n);
    return n;
  }

 private:
  static std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // A connection the server dropped (restart, fail-over) is opened again before the next
  // transaction; its prepared statements went with it.
  void Reconnect() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    prepared_.clear();
    if (conn_) PQreset(conn_);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
      throw StoreError("lost the connection to the database " + RedactedDatabaseUrl(url_), true);
  }

  [[noreturn]] void Throw(const PGresult* res, const std::string& what) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    std::string why = res && *PQresultErrorMessage(res) ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
    throw StoreError(what + ": " + Trimmed(why), IsRetryable(state) || PQstatus(conn_) != CONNECTION_OK);
  }

  void Simple(const char* sql) {
    if (!conn_) throw StoreError("no connection to the database", true);
    Result res(PQexec(conn_, sql));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Throw(res.get(), std::string("database error in ") + sql);
  }

  /// The prepared statement's name for `sql`, preparing it on first use on this connection.
  const std::string& Prepared(std::string_view sql) {
    if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
    std::string name = "kx" + std::to_string(prepared_.size());
    Result res(PQprepare(conn_, name.c_str(), NumberParameters(sql).c_str(), 0, nullptr));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Throw(res.get(), "cannot prepare a statement");
    return prepared_.emplace(std::string(sql), std::move(name)).first->second;
  }

  Result Run(std::string_view sql, const std::vector<SqlValue>& params) {
    if (!conn_) throw StoreError("no connection to the database", true);
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) Reconnect();  // outside a transaction only
    const std::string& name = Prepared(sql);
    // Values go as text, in the server's parameter form; bytes go binary.
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      const SqlValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) {
        values[i] = nullptr;
      } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
        text[i] = std::to_string(*n);
        values[i] = text[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        values[i] = s->c_str();
      } else {
        const std::string& b = std::get<Blob>(v).bytes;
        values[i] = b.data();
        lengths[i] = static_cast<int>(b.size());
        formats[i] = 1;
      }
    }
    Result res(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                              formats.data(), 0));
    auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Throw(res.get(), "database error");
    return res;
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  std::map<std::string, std::string, std::less<>> prepared_;
};

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {
    auto s = Connect();
    version_ = MigratePostgres(*s);
  }
  std::unique_ptr<StoreSession> Connect() override { return std::make_unique<PostgresSession>(url_); }
  int SchemaVersion() const override { return version_; }

 private:
  std::string url_;
  int version_ = 0;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

std::unique_ptr<Store> OpenStore(const std::string& location) {
  if (IsPostgresUrl(location)) return OpenPostgresStore(location);
  return OpenSqliteStore(location);
}

}  // namespace kx::backend
