#pragma once
// Where the game's backend service is: the kxbackend named on the command line, else the
// embedded service with its database in the player's data folder (headless runs, which touch
// no store, keep it in a temporary folder of their own).
#include <string>

namespace kx {

class Engine;
class AppStorage;

/// Configures the engine's backend host (the client is made when first used).
void ConfigureBackend(Engine& engine, const std::string& serverAddress, const AppStorage* storage);

}  // namespace kx
