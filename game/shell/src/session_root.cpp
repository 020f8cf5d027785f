/*
 * Adds a builder to the scene flow that puts the session-wide managers on the persistent root:
 * word filter, session hub, level system and leagues. AddSessionRoot only stores that builder; it
 * runs when the authentication scene is built, so db must still be alive then. An asset fetched
 * through Need that is missing is logged and left null, and building goes on.
 */
#include "game/shell/session_root.h"

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/career/career_assets.h"
#include "game/career/league_manager.h"
#include "game/career/level_system.h"
#include "game/core/content_names.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/core/session_manager.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {
template <class T>
T* Need(const AssetDatabase& db, std::string_view name) {
  T* a = db.Get<T>(name);
  if (!a) LogError("KX: session asset \"" + std::string(name) + "\" missing");
  return a;
}
}  // namespace

void AddSessionRoot(SceneFlowContent& content, const AssetDatabase& db) {
  content.persistentManagers.push_back([&db](Engine&, GameObject& root) {
    auto* filter = root.AddComponent<NameFilter>();
    filter->censor.forbiddenWords = AssetRef<TextAsset>(Need<TextAsset>(db, kForbiddenWordsAssetName));
    auto* hub = root.AddComponent<SessionManager>();
    hub->currentPlayerProfile = Need<PlayerProfile>(db, kCurrentPlayerProfileName);
    hub->defaultPlayerProfile = Need<PlayerProfile>(db, kDefaultPlayerProfileName);
    hub->networkPlayerProfile = Need<PlayerProfile>(db, kNetworkPlayerProfileName);
    hub->defaultConfig = Need<GameConfiguration>(db, kDefaultGameConfigName);
    hub->quickplayGameConfig = Need<GameConfiguration>(db, kQuickPlayGameConfigName);
    hub->multiplayerGameConfig = Need<GameConfiguration>(db, kMultiplayerGameConfigName);
    hub->seasonModeConfig = Need<GameConfiguration>(db, kSeasonModeGameConfigName);
    hub->gameConfigToUse = hub->quickplayGameConfig;
    hub->allPrebuiltTeams = Need<TeamsDatabase>(db, kPrebuiltTeamsName);
    // Fetched without Need, so this asset may be absent without an error in the log.
    hub->ur_db = db.Get<UltimateRewardsDB>(kMonthlyUltimateRewardsName);
    // Points into the filter component on the same root, so the filter must live as long as the
    // hub uses it.
    hub->censor = &filter->censor;
    const LevelSystemSettings* curve = Need<LevelSystemSettings>(db, kLevelSystemSettingsAsset);
    // Without the asset the level system runs on a default-constructed curve.
    root.AddComponent<LevelSystem>(curve ? curve->curve : LevelCurveSettings{});
    root.AddComponent<LeagueManager>();
  });
}

}  // namespace kx
