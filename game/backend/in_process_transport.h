#pragma once
// The in-process transport: the client's calls run the embedded service directly (on the
// client's worker thread); file addresses are the service's own "kxlocal:" addresses.
#include <memory>

#include "game/backend/backend_transport.h"
#include "game/backend/service/backend_service.h"

namespace kx::backend {

/// A transport onto `service` (shared: tests and tools may hold it too).
std::unique_ptr<BackendTransport> MakeInProcessTransport(std::shared_ptr<BackendService> service);

}  // namespace kx::backend
