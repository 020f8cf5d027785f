#pragma once
// The game's one backend client, kept as an engine service: the app sets where the service is
// (`Configure`), and the backend client components take `Client()`, which is made on first use
// and answers in the engine's main-thread-queue phase every frame.
#include <memory>
#include <string>

#include "game/backend/backend_client.h"
#include "game/backend/backend_transport.h"

namespace kx {
class Engine;
}

namespace kx::backend {

class BackendHost {
 public:
  /// The engine's host (made on first use).
  static BackendHost& Of(Engine& engine);
  ~BackendHost();

  /// Where the service is; takes effect at the next `Client()` that makes the client.
  void Configure(ConnectionSettings settings) { settings_ = std::move(settings); }
  const ConnectionSettings& settings() const { return settings_; }
  /// The client, made on first use; null (with the reason logged) when its transport cannot be made.
  BackendClient* Client();
  /// Installs `client` instead (tests: a client on a service of their own).
  void SetClient(std::unique_ptr<BackendClient> client);

  explicit BackendHost(Engine& engine) : engine_(engine) {}

 private:
  Engine& engine_;
  ConnectionSettings settings_;
  std::unique_ptr<BackendClient> client_;
  bool failed_ = false;
};

}  // namespace kx::backend
