#pragma once
// The realtime server: one network thread serves every connection (handshake, frames,
// requests, pushes); the credential hashes run on a small pool of their own so a login never
// stalls the others. Every input is bounded (see ServerOptions); a connection that crosses a
// bound is closed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/kxrealtime/credentials.h"

namespace kx {
class Censor;
}

namespace kx::rtserver {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  ///< 0: the system picks one; TCP and UDP share it
  std::filesystem::path database;
  HashCost hashCost = HashCost::Interactive;
  std::int64_t joinGapMs = 24LL * 3600 * 1000;          ///< wait after leaving a clan
  std::size_t maxFrameLength = (4 << 20) + (64 << 10);  ///< a save copy of 4 MiB and its header
  std::size_t maxFrameBeforeLogin = 16 << 10;           ///< the handshake reply and the login are small
  std::size_t maxQueuedFrames = 64;                     ///< received frames waiting on one connection
  double requestsPerSecond = 30;                        ///< frames one connection may send, sustained
  double requestBurst = 60;                             ///< ... and at once
  std::size_t maxWriteBytes = 8 << 20;                  ///< answers waiting to be written to one connection
  std::size_t maxConnections = 1024;
  /// A connection must log in within this (0: no limit). Off by default: the game connects at
  /// its login screen and logs in only once the player has signed in, however long that takes.
  int loginDeadlineSeconds = 0;
  int maxFailedLogins = 5;             ///< wrong credentials on one connection
  int hashThreads = 4;                 ///< each Argon2id hash holds 64 MiB while it runs
  std::size_t maxPendingHashes = 256;  ///< logins and migrations waiting for a hash
};

class Server {
 public:
  /// Opens the database and binds; throws std::runtime_error when either fails.
  Server(const ServerOptions& options, const Censor& censor);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// The bound port (TCP and UDP).
  std::uint16_t port() const;
  /// Serves until Stop, SIGINT or SIGTERM.
  void Run();
  /// Ends Run (any thread).
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx::rtserver
