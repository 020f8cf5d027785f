#pragma once
// A `kxbackend` run as a real process on 127.0.0.1 with a port the system picks.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kx::test {

class BackendServer {
 public:
  /// Starts kxbackend on `database` (arguments after --db and --listen in `extra`) and waits, a
  /// few seconds at most, for its "listening on URL" line.
  BackendServer(const std::filesystem::path& database, const std::vector<std::string>& extra);
  /// Stops it (SIGTERM, then reaped).
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  /// "http://127.0.0.1:PORT"; empty when it did not start.
  const std::string& url() const { return url_; }
  /// Runs `kxbackend admin --db <database> args...`; true when it exits with 0.
  bool Admin(const std::vector<std::string>& args) const;

 private:
  std::filesystem::path database_;
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace kx::test
