// The shipped player profiles and level curve: a new account started from them.
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "apps/kxgame/asset_types.h"
#include "engine/core/engine.h"
#include "engine/storage/preferences.h"
#include "game/career/career_assets.h"
#include "game/career/league_manager.h"
#include "game/career/level_system.h"
#include "game/core/content_names.h"
#include "game/core/player_profile.h"
#include "game/core/save_load.h"
#include "game/core/session_manager.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

// Runs the hub's first-save creation against the shipped assets and a temp data folder named by
// process id, then checks that the local profile took over the default's content without sharing
// its team object.
TEST(AuthoredProfiles, ANewAccountStartsAsTheDefaultProfile) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("kx_authored_profiles_" + std::to_string(getpid()));
  fs::create_directories(folder);
  test::ShippedContent content;
  AssetDatabase& db = content.db;
  const LoadReport& report = content.report;
  ASSERT_TRUE(report.ok()) << report.ToString();
  // The pointer is process-wide while the database belongs to the local content, so it is set back
  // to null before this function ends.
  AssetDatabase::SetCurrent(&db);
  auto* current = db.Get<PlayerProfile>(kCurrentPlayerProfileName);
  auto* defaults = db.Get<PlayerProfile>(kDefaultPlayerProfileName);
  auto* network = db.Get<PlayerProfile>(kNetworkPlayerProfileName);
  ASSERT_TRUE(current && defaults && network);
  EXPECT_EQ(current->profileType, ProfileType::Local);
  EXPECT_EQ(defaults->profileType, ProfileType::Default);
  EXPECT_EQ(network->profileType, ProfileType::Network);
  EXPECT_NE(current->playerTeam.get(), defaults->playerTeam.get());  // edits never reach the default
  EXPECT_NE(network->playerTeam.get(), defaults->playerTeam.get());

  {
    // Declared ahead of the engine, so the preferences that SaveLoad is given by pointer are
    // destroyed only after the engine and its components.
    Preferences prefs(folder / "prefs.json");
    SaveLoadServices services;
    services.preferences = &prefs;
    services.data_folder = folder;
    SaveLoad::Global().Configure(services);
    Engine engine;
    SessionManager* hub = nullptr;
    {
      // The batch closes before CreateInitialGameSave runs, and by then the hub has its three
      // profiles and the level and league components are attached.
      Engine::AwakeBatch batch(engine);
      GameObject* root = engine.CreateObject("Managers");
      hub = root->AddComponent<SessionManager>();
      hub->currentPlayerProfile = current;
      hub->defaultPlayerProfile = defaults;
      hub->networkPlayerProfile = network;
      hub->quickplayGameConfig = db.Get<GameConfiguration>(kQuickPlayGameConfigName);
      root->AddComponent<LevelSystem>(db.Get<LevelSystemSettings>(kLevelSystemSettingsAsset)->curve);
      root->AddComponent<LeagueManager>();
    }
    hub->CreateInitialGameSave();
    ASSERT_TRUE(hub->isPlayerAuthenticated);
    const Team& team = *current->playerTeam;
    EXPECT_EQ(team.CitySchool, "Embertown");
    EXPECT_EQ(team.teamMascot, "Lanterns");
    // Compared by address: the two profiles have separate Team objects, yet both teams refer to
    // one and the same jersey set asset.
    EXPECT_EQ(team.jerseySet.get(), defaults->playerTeam->jerseySet.get());
    EXPECT_EQ(team.playerDataSets.size(), 24u);
    EXPECT_EQ(current->allOwnedJerseySetBundles, (std::vector<std::string>{kStarterJerseyBundleName.data()}));
    EXPECT_FALSE(current->allOwnedJerseySets.empty());
    EXPECT_FALSE(current->allOwnedLogos.empty());
    EXPECT_EQ(current->currentLevel, 0);
    EXPECT_EQ(current->nextLevelExperience, 60);
    EXPECT_EQ(current->currentLeague, League::Biddy);
    EXPECT_EQ(GameSave::current->aOP, (StringArray{std::vector<std::string>{"Starter Playbook"}}));
    // These statics outlive the block, so they are emptied by hand to keep this account and links
    // to the dying engine's objects out of later tests.
    GameSave::current.reset();
    GameSave::currentLocal.reset();
    LocalSaveData::current.reset();
    SessionLinks::Get() = SessionLinks();
  }
  AssetDatabase::SetCurrent(nullptr);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kx
