/*
 * Keeps one backend client for an engine, made from the settings on first request and attached to
 * that engine.
 */
#include "game/backend/backend_host.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx::backend {

BackendHost& BackendHost::Of(Engine& engine) { return engine.Service<BackendHost>(engine); }

BackendHost::~BackendHost() = default;

BackendClient* BackendHost::Client() {
  // A failed attempt is remembered, so later calls return null without retrying or logging again
  // until SetClient clears the flag.
  if (client_ || failed_) return client_.get();
  std::string error;
  auto client = MakeBackendClient(settings_, &error);
  if (!client) {
    failed_ = true;
    LogError("KX Backend Error: the backend service cannot be opened: " + error);
    return nullptr;
  }
  SetClient(std::move(client));
  return client_.get();
}

void BackendHost::SetClient(std::unique_ptr<BackendClient> client) {
  // The old client is detached before the assignment below destroys it.
  if (client_) client_->Detach();
  client_ = std::move(client);
  failed_ = false;
  if (client_) client_->AttachTo(engine_);
}

}  // namespace kx::backend
