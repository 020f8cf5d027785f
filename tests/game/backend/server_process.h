#pragma once
// A `kxbackend` started as a real process on 127.0.0.1 (port picked by the system), stopped or
// killed by its pid.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kx::backend::test {

class ServerProcess {
 public:
  /// Starts kxbackend with `args` and waits (bounded) for its "listening on URL" line.
  explicit ServerProcess(const std::vector<std::string>& args);
  /// Stops it (SIGTERM) when still running.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// "http://127.0.0.1:PORT", or empty when it did not start.
  const std::string& url() const { return url_; }
  /// SIGKILL, then reaps it.
  void Kill();
  /// SIGTERM, then reaps it; its exit status.
  int Stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string url_;
};

/// Runs kxbackend with `args` to its end (bounded by the caller's test time-out); its exit
/// status, with what it printed to stdout (and to stderr with `withErrors`) in `out`.
int RunKxbackend(const std::vector<std::string>& args, std::string* out, bool withErrors = false);

/// The kxbackend program of this build.
std::string KxbackendPath();

}  // namespace kx::backend::test
