#pragma once
// A throwaway PostgreSQL server for tests and benchmarks: a fresh cluster (initdb) in a
// temporary folder, served on a unix socket in that folder only (no port to collide with other
// runs), run as an unprivileged user when this process is root (the server refuses root).
// Stopped and removed by the destructor.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kx::backend::test {

class PostgresServer {
 public:
  /// The folder holding the server programs (initdb, postgres), or empty when they are absent.
  static std::filesystem::path FindPrograms();
  /// Starts a server; `error()` says why when it could not.
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool running() const { return pid_ > 0 && error_.empty(); }
  const std::string& error() const { return error_; }
  /// A new empty database on this server; its "postgresql://" URL (empty with `error()` on failure).
  std::string NewDatabase();
  /// The URL of database `name`.
  std::string UrlOf(const std::string& name) const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int made_ = 0;
  std::string error_;
};

/// One server for the whole test program, started on first use (null when the programs are
/// absent; `SharedPostgresProblem()` then says why).
PostgresServer* SharedPostgres();
/// Why `SharedPostgres()` is null.
std::string SharedPostgresProblem();

}  // namespace kx::backend::test
