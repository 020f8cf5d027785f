/*
 * Runs the session from sign-in to quitting: it loads the shared registries, creates first-time
 * records, starts matches and passes quest and event work on. Sign-in ends in
 * OnPlayerAuthenticatedAndFilesDownloaded, and the flag it sets decides whether SavePlayerProfile
 * may write. The match starters differ in opponent, type and configuration, then meet in Launch,
 * which stores all three before loading the game scene. Events queued meanwhile wait until the
 * main menu has loaded.
 */
#include "game/core/session_manager.h"

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/censor.h"
#include "game/core/player_profile.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "profile_support.h"

namespace kx {

void SessionManager::Awake() {
  if (const AssetDatabase* db = AssetDatabase::Current()) {
    // A registry that is already assigned is kept; the asset database fills just the empty ones.
    if (!j_srm) j_srm = db->Get<JerseySetResourceManager>(kJerseyRegistryAsset);
    if (!l_rm) l_rm = db->Get<SpriteSetResourceManager>(kLogoRegistryAsset);
    if (!p_rm) p_rm = db->Get<PlayResourceManager>(kPlayRegistryAsset);
  }
  // A registry already mapped (shared by an earlier hub) is not mapped again: a second pass
  // would report every entry as a duplicate.
  if (j_srm && j_srm->itemDict.empty()) j_srm->Init();
  if (l_rm && l_rm->itemDict.empty()) l_rm->Init();
  if (p_rm && p_rm->itemDict.empty()) p_rm->Init();
  if (censor) censor->Init();
}

void SessionManager::Start() {
  if (AudioLink* audio = SessionLinks::Get().audio) audio->LoadVolumeSettingsControls();
}

void SessionManager::OnPlayerAuthenticatedAndFilesDownloaded() {
  // The flag is already true while the profile's Init runs, and both failure paths below put it
  // back to false. Otherwise SavePlayerProfile would accept a profile that never loaded.
  isPlayerAuthenticated = true;
  gameConfigToUse = quickplayGameConfig;
  if (!currentPlayerProfile) {
    LogError("KX: No current player profile set on the session.");
    isPlayerAuthenticated = false;
    return;
  }
  if (!currentPlayerProfile->Init()) {
    // No record to play with: stay signed out and keep the login screen.
    isPlayerAuthenticated = false;
    return;
  }
  if (LoginScreenLink* login = SessionLinks::Get().loginScreen) login->StartGame();
  else LogError("Start loading is null...");
}

// Replaces both current records before anything else, so the season link and the default profile
// start from fresh ones. Without a default profile it stops there, leaving the new records in
// place with their built-in values.
void SessionManager::NewRecordFromDefaultProfile() {
  GameSave::current = std::make_shared<GameSave>();
  LocalSaveData::current = std::make_shared<LocalSaveData>();
  if (SeasonLink* season = SessionLinks::Get().season) season->Init();
  if (!defaultPlayerProfile) {
    LogError("KX: No default player profile set on the session.");
    return;
  }
  PlayerProfile& start = *defaultPlayerProfile;
  start.cloudGameData = GameSave::current;
  start.oldLocalSaveData = LocalSaveData::current;
  // The default profile is authored, never loaded: the new record's own starting values (one
  // training slot, the "never" dates) stand, and the team's roster is its authored starter
  // roster (an opponent downloading this record plays against it).
  const GameSave& fresh = *GameSave::current;
  start.trainingSlots = fresh.ts;
  start.lastPlayedGame = fresh.lPG;
  if (fresh.dcC) start.dailyChallengeCompletionTimes = *fresh.dcC;
  if (Team* team = start.playerTeam.get()) team->Init();
  // Comes last, after the starting values and the roster are in place, so that the save works from
  // the finished profile.
  start.SaveGameData();
}

// The order matters: the record must exist before it is uploaded, and the upload is requested
// before sign-in goes on to initialise the player's profile.
void SessionManager::CreateInitialGameSave() {
  NewRecordFromDefaultProfile();
  SaveLoad::Global().SaveGameToCloud();
  OnPlayerAuthenticatedAndFilesDownloaded();
}

// Builds the records but neither uploads them nor continues the sign-in, unlike
// CreateInitialGameSave.
void SessionManager::CreateLocalSaveFileOnly() {
  LogWarning("Creating local save file for existing account, new device...");
  NewRecordFromDefaultProfile();
}

void SessionManager::SavePlayerProfile() {
  if (!isPlayerAuthenticated || !currentPlayerProfile) {
    LogWarning("Tried to save PP before initialized...");
    return;
  }
  currentPlayerProfile->SaveGameData();
}

Team* SessionManager::GetPlayerTeam() const {
  return currentPlayerProfile ? currentPlayerProfile->playerTeam.get() : nullptr;
}

// The common end of the match starters. A null opponent is rejected before any field changes, so a
// failed start leaves the previous match settings and the quest listeners alone. The configuration
// is stored unchecked and may be null.
void SessionManager::Launch(Team* opponent, GameType type, GameConfiguration* config) {
  if (!opponent) {
    LogError(fmt::format("KX: No opponent team for a {} game; not starting it.", EnumName(type)));
    return;
  }
  AITeam = opponent;
  gameType = type;
  gameConfigToUse = config;
  // Done before the load, while the scene these listeners belong to is still the one being left.
  RemoveSceneSpecificQuestListeners();
  engine().scenes().LoadScene(kGameScene);
}

void SessionManager::StartExhibitionGame() {
  // A missing team list counts as zero teams, so the check below covers both cases and the random
  // pick never gets an empty range.
  int32_t count = allPrebuiltTeams ? allPrebuiltTeams->GetTeamsCount() : 0;
  if (count <= 0) {
    LogError("KX: No prebuilt teams to play an exhibition game against.");
    return;
  }
  Launch(allPrebuiltTeams->GetTeam(engine().random().Int(0, count)), GameType::Exhibition, quickplayGameConfig);
}

void SessionManager::StartSeasonModeGame() {
  SeasonLink* season = SessionLinks::Get().season;
  // With no season link the opponent is null, and Launch logs it and stays in the current scene.
  Launch(season ? season->GetCurrentOpponent() : nullptr, GameType::SeasonMode, seasonModeConfig);
}

void SessionManager::StartMultiplayerGame() {
  Launch(networkPlayerProfile ? networkPlayerProfile->playerTeam.get() : nullptr, GameType::Multiplayer, multiplayerGameConfig);
}

void SessionManager::StartFriendlyChallengeGame() {
  Launch(networkPlayerProfile ? networkPlayerProfile->playerTeam.get() : nullptr, GameType::FriendlyChallenge,
         multiplayerGameConfig);
}

void SessionManager::StartMultiplayerSearch() {
  BackendLink* backend = SessionLinks::Get().backend;
  if (backend && backend->userIsVerified()) {
    backend->StartMultiplayerSearch();
    return;
  }
  ShowToast("You must be verified to compete online!", kToastRed);
}

// The opponent's data must be loaded first, because StartMultiplayerGame takes the team from the
// same network profile.
void SessionManager::OnMultiplayerMatchFound() {
  if (networkPlayerProfile) networkPlayerProfile->LoadNetworkPlayerData();
  StartMultiplayerGame();
}

void SessionManager::OnNetworkFriendPlayerFound() {
  if (networkPlayerProfile) networkPlayerProfile->LoadNetworkPlayerData();
  StartFriendlyChallengeGame();
}

void SessionManager::TriggerAllQueuedEvents() {
  if (inGameEventsQueue.empty()) return;
  // Listeners may queue further events while these are delivered; those wait for the next call.
  std::vector<GameEventPtr> events;
  // Swapping empties the queue before delivery, so a listener that queues an event cannot disturb
  // the loop. With two events waiting and a third queued by the first listener, this call delivers
  // two and leaves one. Without an event bus the swapped-out events are dropped.
  events.swap(inGameEventsQueue);
  EventManager* bus = EventManager::Instance();
  for (const auto& e : events)
    if (bus && e) bus->TriggerEvent(*e);
}

void SessionManager::OnMainMenuSceneLoaded() {
  // Returns to the quickplay settings, since Launch left the last match's configuration here.
  gameConfigToUse = quickplayGameConfig;
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu; menu && currentPlayerProfile) {
    menu->SetCreditsTxt(currentPlayerProfile->GetCurrentCredits());
    menu->SetTrophiesTxt(currentPlayerProfile->GetCurrentTrophies());
    menu->SetDiamondsText(currentPlayerProfile->GetCurrentDiamonds());
  }
  // Runs even when the menu or the profile is missing; only the currency texts depend on them.
  TriggerAllQueuedEvents();
}

void SessionManager::InitializeQuests() {
  for (QuestManagerLink* qm : activeQuestManagers)
    if (qm) qm->Init();
}

void SessionManager::InitAllActiveQuests() {
  for (QuestManagerLink* qm : activeQuestManagers)
    if (qm) qm->OnPlayerProfileLoaded();
}

void SessionManager::SaveQuestData(SaveRecords& records) {
  // Away from the main menu, or with no managers, the stored quest list is kept as it is rather
  // than cleared.
  if (!SessionLinks::Get().mainMenu || activeQuestManagers.empty() || !records.current) return;
  std::vector<QuestData>& qD = records.current->qD;
  // Cleared once before the loop because the managers all write to this one list; leftovers from
  // the last save would otherwise remain beside the new entries.
  qD.clear();
  for (QuestManagerLink* qm : activeQuestManagers)
    if (qm) qm->SaveQuests(qD);
}

void SessionManager::ClearQuestData() {
  for (QuestManagerLink* qm : activeQuestManagers)
    if (qm) qm->ClearQuestsProgress();
}

void SessionManager::RemoveSceneSpecificQuestListeners() {
  for (QuestManagerLink* qm : activeQuestManagers)
    if (qm) qm->RemoveSceneSpecificListeners();
}

void SessionManager::SetSeasonModeGameClock() {
  // Changes the configuration object that StartSeasonModeGame hands to Launch, so the value stays
  // for later season games too.
  if (seasonModeConfig) seasonModeConfig->quarterLength = 0.25f;
}

void SessionManager::ReturnToMainMenu() { engine().scenes().LoadScene(kMainMenuScene); }

void SessionManager::QuitGame() {
  // The check avoids the warning SavePlayerProfile would log when the player quits before signing
  // in.
  if (isPlayerAuthenticated) SavePlayerProfile();
  engine().Quit();
}

}  // namespace kx
