#pragma once
// The session hub: the state of the whole run. It holds the three player profiles, the
// opponent and the rules of the next match, whether the player is signed in, the content
// registries, the quest managers, the name filter and the match events waiting for the main
// menu; its launchers start every match.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/singleton.h"
#include "game/core/content.h"
#include "game/core/enums.h"
#include "game/core/event_manager.h"
#include "game/core/registries.h"
#include "game/core/save_record.h"
#include "game/core/session_links.h"

namespace kx {

class AssetDatabase;
class Censor;
class PlayerProfile;

/// Scene names the launchers load.
inline constexpr const char* kGameScene = "Game";
inline constexpr const char* kMainMenuScene = "Main Menu";

/// Registry asset names loaded when the hub wakes.
inline constexpr const char* kJerseyRegistryAsset = "All Jersey Set Resource Manager";
inline constexpr const char* kLogoRegistryAsset = "All Logo Set Resource Manager";
inline constexpr const char* kPlayRegistryAsset = "All Plays Resource Manager";

/// Long-lived single instance (first copy to wake stays); reached through `instance()`.
class SessionManager : public Singleton<SessionManager, SingletonPolicy::KeepFirst> {
 public:
  PlayerProfile* defaultPlayerProfile = nullptr;
  PlayerProfile* networkPlayerProfile = nullptr;
  PlayerProfile* currentPlayerProfile = nullptr;
  Team* AITeam = nullptr;              ///< the opponent of the next or current match
  bool isPlayerAuthenticated = false;  ///< save files loaded and profile started
  bool isNewUser = false;
  GameType gameType = GameType::Exhibition;
  GameConfiguration* gameConfigToUse = nullptr;  ///< the rules of the next match
  GameConfiguration* defaultConfig = nullptr;
  GameConfiguration* quickplayGameConfig = nullptr;
  GameConfiguration* multiplayerGameConfig = nullptr;
  GameConfiguration* seasonModeConfig = nullptr;
  TeamsDatabase* allPrebuiltTeams = nullptr;  ///< quick-play opponents
  std::string userID = "default";
  JerseySetResourceManager* j_srm = nullptr;
  SpriteSetResourceManager* l_rm = nullptr;
  PlayResourceManager* p_rm = nullptr;
  UltimateRewardsDB* ur_db = nullptr;
  std::vector<QuestManagerLink*> activeQuestManagers;
  /// Events raised while the main menu is absent; replayed in order when it opens.
  std::vector<GameEventPtr> inGameEventsQueue;
  Censor* censor = nullptr;

  // ---- sign-in and saving ----
  /// Marks the player authenticated, starts the profile and loads the main menu. A profile
  /// that finds no record leaves the player unauthenticated and the game not started.
  void OnPlayerAuthenticatedAndFilesDownloaded();
  /// An account without a cloud file: a new record from the default profile, uploaded.
  void CreateInitialGameSave();
  /// The same first steps without the upload and the start (nothing calls it).
  void CreateLocalSaveFileOnly();
  /// Saves the current profile; refused (warning) before sign-in.
  void SavePlayerProfile();
  void SetUserID(const std::string& id) { userID = id; }
  const std::string& GetUserID() const { return userID; }
  Team* GetPlayerTeam() const;

  // ---- launchers (each loads "Game") ----
  /// A random prebuilt team; refused with a log line when there is none.
  void StartExhibitionGame();
  void StartSeasonModeGame();
  void StartMultiplayerGame();
  void StartFriendlyChallengeGame();

  // ---- online opponents ----
  void StartMultiplayerSearch();
  void OnMultiplayerMatchFound();
  void OnNetworkFriendPlayerFound();

  // ---- match events and quests ----
  /// Delivers the queued events in order through the event bus, then empties the queue.
  void TriggerAllQueuedEvents();
  void FireDelayedEvents() { TriggerAllQueuedEvents(); }
  void OnMainMenuSceneLoaded();
  void InitializeQuests();
  void InitAllActiveQuests();
  /// Rewrites the quest progress of the record in use among `records`; only while the main
  /// menu is open.
  void SaveQuestData(SaveRecords& records = SaveRecords::Global());
  void ClearQuestData();
  void ClearActiveQuestManagers() {}
  void RemoveSceneSpecificQuestListeners();

  // ---- other ----
  void SetGameConfig(GameConfiguration* config) { gameConfigToUse = config; }
  /// Season quarters of a quarter of a minute (developer panel).
  void SetSeasonModeGameClock();
  void ReturnToMainMenu();
  void QuitGame();

 protected:
  /// Loads each registry not set in the scene by asset name from the current asset
  /// database and builds their maps.
  void Awake() override;
  /// Applies the stored volumes.
  void Start() override;

 private:
  void Launch(Team* opponent, GameType type, GameConfiguration* config);
  void NewRecordFromDefaultProfile();
};

}  // namespace kx
