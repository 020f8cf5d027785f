#pragma once
// A kxrealtime process on 127.0.0.1 with a port picked by the system (read from its
// "listening on" line), stopped with SIGTERM or killed with SIGKILL.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::rtserver::test {

class RealtimeServerProcess {
 public:
  /// Starts kxrealtime on `database` (cheap hashes, no clan join gap) plus `extra` options, and
  /// waits up to 30 s for it to listen.
  explicit RealtimeServerProcess(const std::filesystem::path& database, const std::vector<std::string>& extra = {});
  /// Stops it when still running.
  ~RealtimeServerProcess();
  RealtimeServerProcess(const RealtimeServerProcess&) = delete;
  RealtimeServerProcess& operator=(const RealtimeServerProcess&) = delete;

  /// The port it listens on (TCP and UDP); 0 when it did not start.
  std::uint16_t port() const { return port_; }
  /// SIGKILL, then reaps it: nothing gets to run at exit.
  void Kill();
  /// SIGTERM, then reaps it; its exit status as waitpid gives it.
  int Stop();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

/// The kxrealtime program of this build.
const char* KxrealtimePath();

}  // namespace kx::rtserver::test
