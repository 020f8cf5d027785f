#include "apps/kxgame/quick_play.h"

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/audio_wiring.h"
#include "apps/kxgame/device_wiring.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_loop.h"
#include "engine/storage/app_storage.h"
#include "game/match/headless_match.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/present/match_view.h"

namespace kx {

int RunQuickPlay(AssetDatabase& db, Window* window, std::uint64_t seed, std::int64_t maxFrames, std::ostream& out) {
  if (!window) {
    HeadlessMatchOptions match;
    match.seed = seed;
    const MatchResult r = RunHeadlessMatch(db.root().string(), &RegisterGameAssetTypes, match);
    out << FormatBoxScore(r) << "\n";
    return r.finished ? 0 : 1;
  }
  // The player's team against a computer team drawn from the rest.
  std::vector<Team*> teams = db.All<Team>();
  GameConfiguration* rules = db.Get<GameConfiguration>("Default Game Config");
  Team* mine = db.Get<Team>("Embertown Lanterns");
  if (!mine && !teams.empty()) mine = teams.front();
  if (!rules || !mine || teams.size() < 2) {
    LogError("KX: quick play needs the rules \"Default Game Config\" and two teams");
    return 1;
  }
  Random pick(seed);
  Team* other = mine;
  while (other == mine) other = teams[static_cast<std::size_t>(pick.Int(0, static_cast<int>(teams.size())))];
  Team local = *mine, opponent = *other;  // the match writes direction and statistics
  local.controller = Controller::Player1;
  opponent.controller = Controller::AI;
  GameConfiguration config = *rules;
  LocalMatchHost host;
  host.rules = &config;
  host.playerTeam = &local;
  host.opponentTeam = &opponent;

  // The volumes the player stored (the store outlives the engine that reads it).
  std::string storageError;
  std::unique_ptr<AppStorage> storage = AppStorage::Open({}, &storageError);
  if (!storage) LogWarning("KX: stored volumes not read: " + storageError);
  DeviceServices device(db, storage ? storage->DataFolder() : std::filesystem::path());
  EngineConfig ec;
  ec.fixedFrameTime = false;
  ec.seed = seed;
  Engine engine(ec);
  CreateAudioManagers(engine, db, storage ? &storage->Prefs() : nullptr);  // before the view connects them
  device.AttachTo(engine);
  CreatePushManager(engine, device);
  LiveMatchPresentation display;
  MatchSceneConfig sc;
  sc.host = &host;
  sc.presentation = &display;
  sc.assets = &db;
  sc.seed = seed;
  sc.input = &Input::Main();
  std::string error;
  auto scene = MatchScene::Build(engine, sc, &error);
  auto view = scene ? MatchView::Build(engine, *scene, db, display, &error, &Input::Main()) : nullptr;
  if (!view) {
    LogError("KX: quick play: " + error);
    return 1;
  }
  AttachWindow(engine, *window, nullptr, &Input::Main());
  AudioSystem::Main().OpenDevice();
  AudioSystem::Main().AttachTo(engine);
  engine.RunFrame();
  scene->referee->StartTeamIntro();
  view->BindTeams();
  GameManager& ref = *scene->referee;
  for (std::int64_t frames = 0; !engine.quitRequested() && !ref.gameEnded && (maxFrames < 0 || frames < maxFrames); ++frames)
    engine.RunFrame();
  AudioSystem::Main().CloseDevice();
  if (ref.homeTeam && ref.awayTeam) out << ref.homeTeam->CitySchool << " " << ref.homeScore << " - " << ref.awayTeam->CitySchool << " " << ref.awayScore << "\n";
  return 0;
}

}  // namespace kx
