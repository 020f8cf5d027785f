#pragma once
// The whole game as one object: the data folder, the engine with its window or headless, the
// interface system, the persistent managers of the scene flow and the sign-in service, from
// the intro to the end of the run. `kxgame` runs it; the end-to-end test and the start-up
// benchmark drive it frame by frame.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/storage/app_storage.h"
#include "engine/ui/ui_system.h"

namespace kx {

class AccountService;
class DeviceServices;
struct MatchResult;

struct GameAppConfig {
  Window* window = nullptr;        ///< null: headless (fixed frame time)
  std::uint64_t seed = 1;          ///< random seed of a headless run (a window draws its own)
  StorageSettings storage;         ///< the data folder (saves, preferences, credentials)
  bool skipAuthoredWaits = false;  ///< no intro wait, no shortest loading time
  bool autopilot = false;          ///< the autopilot plays the local team in every match
  std::ostream* report = nullptr;  ///< the box score and the rewards of each match; may be null
  std::string backendServer;       ///< a kxbackend's address; empty: the embedded service
  bool gamesAccount = false;       ///< the local games-services account signs in (else none exists)
  std::string realtimeServer;      ///< "IP:PORT" of a kxrealtime, "off", or empty: the settings asset's
  bool fixedFrameTime = false;     ///< every frame 0.02 s of game time in a window too (tests)
};

class GameApp {
 public:
  /// Null with `error` when the data folder cannot be opened.
  static std::unique_ptr<GameApp> Create(AssetDatabase& db, const GameAppConfig& config, std::string* error);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  Engine& engine() { return *engine_; }
  ui::UiSystem& ui() { return *ui_; }
  AppStorage& storage() { return *storage_; }

  /// The run without a person: signs in as the device guest when the sign-in choices show,
  /// starts one quick-play match from the main menu, and quits once the menu is back with
  /// its rewards (printed to the report). 0 when that happened within `maxFrames`.
  int RunGuestQuickPlay(std::int64_t maxFrames);

 private:
  GameApp() = default;
  void ReportGameOver(const MatchResult& boxScore);

  GameAppConfig config_;
  std::unique_ptr<AppStorage> storage_;  // outlives the engine, whose managers read it
  std::unique_ptr<AccountService> accounts_;
  std::unique_ptr<DeviceServices> device_;  // made before the engine, gone after it
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ui::UiSystem> ui_;
  int before_[3] = {0, 0, 0};  // experience, credits, trophies at kickoff
  int matchesOver_ = 0;
};

}  // namespace kx
