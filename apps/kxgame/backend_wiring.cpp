/*
 * Fills in the connection settings for the engine's backend host, with a database path even when a
 * server address is given.
 */
#include "apps/kxgame/backend_wiring.h"

#include <unistd.h>

#include <filesystem>

#include "engine/storage/app_storage.h"
#include "game/backend/backend_host.h"

namespace kx {

void ConfigureBackend(Engine& engine, const std::string& serverAddress, const AppStorage* storage) {
  backend::ConnectionSettings settings;
  settings.serverAddress = serverAddress;
  // The process id keeps runs at the same time apart: process 4711 uses "kxgame-backend-4711".
  std::filesystem::path folder = storage ? storage->DataFolder()
                                         : std::filesystem::temp_directory_path() /
                                               ("kxgame-backend-" + std::to_string(::getpid()));
  settings.databaseFile = folder / "backend.sqlite";
  backend::BackendHost::Of(engine).Configure(std::move(settings));
}

}  // namespace kx
