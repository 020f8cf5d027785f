#pragma once
// The player's state while the game runs: team and playbook, currencies, trophies and
// league, experience and level, recovery juice and training slots, owned jersey sets and
// logos, quest bookkeeping, season-pass experience, daily wins, career counters and records.
// Every economy or progress change goes through the operations below; they never save (the
// caller asks the session hub to save afterwards).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "game/core/content.h"
#include "game/core/enums.h"
#include "game/core/game_events.h"
#include "game/core/save_record.h"

namespace kx {

class AssetDatabase;
class SaveLoad;

/// Asset names of the three authored profiles the session hub holds.
inline constexpr const char* kCurrentPlayerProfileName = "Current Player Profile";
inline constexpr const char* kDefaultPlayerProfileName = "Default Player Profile";
inline constexpr const char* kNetworkPlayerProfileName = "Network Player Profile";

/// A data asset: "current", "default" and "network" profiles are authored under data/.
class PlayerProfile : public Asset {
 public:
  using OnSaveData = std::function<void()>;
  using OnPlayerProfileLoaded = std::function<void()>;

  // ---- state (order and meaning of the save record's fields) ----
  std::shared_ptr<GameSave> cloudGameData;          ///< record loaded from and saved into
  std::shared_ptr<LocalSaveData> oldLocalSaveData;  ///< the device-only record
  OnSaveData onSaveData;                            ///< called at the start of every save; may be empty
  OnPlayerProfileLoaded onPlayerProfileLoaded;      ///< declared; nothing calls it
  std::string userDisplayName = "Player";
  AssetRef<Team> playerTeam;
  AssetRef<Playbook> myPlaybook;  ///< becomes the team's playbook at load
  std::string lastPlayedGame;     ///< date-time text of the last online coin toss
  int32_t maxJuices = 10;         ///< recovery-juice storage cap
  int32_t maxTrainingSlots = 5;
  int32_t dailyBonusLeagueModifier = 50;  ///< credits per league step of the daily-win bonus
  int32_t maxCredits = 2000000;           ///< credit bank threshold (not a clamp)
  ProfileType profileType = ProfileType::Local;
  int32_t recoveryJuiceCount = 0;
  int32_t trainingSlots = 0;
  std::vector<std::string> allOwnedJerseySetBundles;
  std::vector<std::string> allOwnedLogoBundles;
  std::vector<JerseySet*> allOwnedJerseySets;           ///< expanded from the owned bundles
  std::vector<SpriteAsset*> allOwnedLogos;              ///< expanded from the owned bundles
  std::vector<AssetRef<Playbook>> allOwnedPlayBundles;  ///< authored in the asset
  std::vector<std::string> completedAchievements;
  std::vector<std::string> completedSeasonChallenges;
  std::vector<std::string> completedSeasonRewards;
  std::vector<std::string> finishedAchievements;
  std::vector<std::string> finishedSeasonRewards;
  std::vector<std::string> dailyChallengeCompletionTimes = std::vector<std::string>(3);
  std::vector<std::string> activeSeasonQuests;  ///< emptied at start-up; nothing reads it
  bool seasonInitialized = false;
  int32_t monthlyChallengeExperiencePoints = 0;
  int32_t dailyWins = 0;
  League currentLeague = League::Biddy;  ///< derived from trophies; not saved
  int32_t experiencePoints = 0;
  int32_t currentLevel = 0;
  int32_t currentCredits = 0;
  int32_t currentDiamonds = 0;
  int32_t currentTrophies = 0;
  int32_t currentLaurels = 0;
  int32_t localGamesPlayed = 0, localGamesWon = 0, onlineGamesPlayed = 0, onlineGamesWon = 0;
  int32_t ECCsWon = 0, pointsFor = 0, pointsAllowed = 0, touchdownsScored = 0;
  int32_t fieldGoalsMade = 0, fieldGoalsAttempted = 0;
  int32_t interceptionsGained = 0, interceptionsThrown = 0;
  int32_t longestFiedlGoal = 0, mostPointsInAGame = 0, mostRushingYardsInGame = 0, mostPassingYardsInGame = 0;
  SeasonData::Stats seasonData;     ///< copy of the running season taken at load
  int32_t baseLevelExperience = 0;  ///< experience at which the current level starts
  int32_t nextLevelExperience = 0;  ///< experience at which the next level starts

  // ---- progress and currencies ----
  /// Adds experience; rises at most one level per call and never past the top level.
  void AddExperience(int32_t val);
  void AddSeasonExperience(int32_t val);
  void SetCurrentMonthlyChallengeExperience(int32_t val);
  /// Spending always applies; earning applies only while below maxCredits (unclamped).
  void IncrementCredits(int32_t val);
  void IncrementDiamonds(int32_t val);
  /// Trophies never go below 0; the league follows.
  void IncrementTrophies(int32_t val);
  void IncrementCurrentLaurels(int32_t val);
  /// Juice over the cap becomes 25 credits each, with a toast per juice.
  void IncrementRecoveryJuiceCount(int32_t val);
  void IncrementTrainingSlotCount();
  /// Listener of WinGameEvent: the 5th win of the day pays the daily-win bonus.
  void IncrementDailyWins(const WinGameEvent& eventInfo);
  /// 50 + dailyBonusLeagueModifier x league number.
  int32_t GetDailyWinBonusVal() const;

  // ---- match records ----
  void HandleFinalGameStats(const GameStatsContainer& gsc);
  void IncrementLocalGamesPlayed();
  void IncrementLocalGamesWon();
  void IncrementOnlineGamesPlayed();
  void IncrementOnlineGamesWon();
  void IncrementECCWins();
  void IncrementTouchdownsScored();
  void IncrementFieldGoalsAttempted();
  void IncrementFieldGoalsMade();
  void IncrementInterceptionsGained();
  void IncrementInterceptionsThrown();
  void AddPointsFor(int32_t val);
  void AddPointsAllowed(int32_t val);

  // ---- ownership ----
  /// Grants the jersey sets of a bundle; sets already owned become 50 diamonds each.
  void AddNewJerseySetBundle(const std::string& bundleName);
  /// Grants the logos of a bundle; logos already owned become 50 diamonds each.
  void AddNewLogoBundle(const std::string& bundleName);
  bool CheckIfOwnedJerseySet(std::string_view bundleName) const;
  bool CheckIfOwnedLogo(std::string_view bundleName) const;
  /// Whether a good is already owned or full. `bundleName`: the reward's bundle (jersey, logo).
  bool CheckIfAlreadyPurchasedShopItem(std::string_view bundleName, RewardType itemType) const;

  // ---- quest bookkeeping ----
  void AddCompletedAchievement(const std::string& questName);
  void AddCompletedSeasonChallenge(const std::string& questName);
  void AddCompletedSeasonalReward(const std::string& questName);
  void AddFinishedAchievement(const std::string& questName);
  void AddFinishedSeasonReward(const std::string& questName);
  void SetSeasonInitialized() { seasonInitialized = true; }
  /// Text of slot `index`; empty past the last slot.
  std::string GetDailyChallengeCompletionTime(int32_t index) const;
  void SetDailyChallengeCompletionTime(int32_t index, const std::string& val);
  void AddSeasonChallenge(const std::string& name, int32_t index);
  void OnLevelUp();
  void OnGainExp();

  // ---- start-up, load, save (player_profile_save.cpp) ----
  /// The storage (and through it the records) the start-up, load and save use from now on;
  /// the game's (`SaveLoad::Global()`) until set.
  void UseStorage(SaveLoad& storage) { storage_ = &storage; }
  /// The storage in use.
  SaveLoad& storage() const;
  /// Start-up after sign-in: quests, season, the copy choice, load, level, league, the
  /// monthly check, quest progress, team and training, the daily-win listener. False when
  /// neither a cloud nor a device record exists (nothing is written then).
  bool Init();
  /// Record into profile; false (with the red toast) when there is no record.
  bool LoadSavedGameData();
  /// Profile into record, then the device file, the cloud upload and the device-only record.
  /// Refused while no record is loaded.
  void SaveGameData();
  /// Runs the monthly reset when the stored month differs from the server clock's.
  void CheckSeasonChallengeStatus();
  /// Clears the season pass; trophies above 5,000 move to laurels; saves.
  void ResetMonthlyChallengePass();
  /// Resets the daily wins when the last online match was on another day of the month.
  void DailyWinsSetup();
  /// The opponent profile from the downloaded record of another player (network profiles only).
  void LoadNetworkPlayerData();
  void LoadNetworkPlayerPlaybook();
  /// Fills the realtime session's save copy from cloudGameData (any record with the same
  /// field names).
  template <class SaveCopy>
  void SaveForMyServerSync(SaveCopy& copy) const;

  // ---- building blocks ----
  void SaveAllOwnedJerseySetBundles();
  void SaveAllOwnedLogoBundles();
  void SaveAllOwnedPlayBundles();
  void SavePlaybook();
  void LoadPlaybook();
  void LoadAllOwnedJerseySetsFromResources();
  void LoadAllOwnedLogosFromResources();
  void ChallengeRewardsIntegrityCheck();
  void AchievementsIntegrityCheck();
  void JSONIntegrityCheck();
  static JerseySet* GetJerseySetFromResources(std::string_view name);
  static SpriteAsset* GetLogoFromResources(std::string_view name);

  // ---- plain accessors ----
  int32_t GetCurrentExp() const { return experiencePoints; }
  int32_t GetCurrentSeasonExp() const { return monthlyChallengeExperiencePoints; }
  int32_t GetCurrentLevel() const { return currentLevel; }
  int32_t GetCurrentCredits() const { return currentCredits; }
  int32_t GetCurrentDiamonds() const { return currentDiamonds; }
  int32_t GetCurrentTrophies() const { return currentTrophies; }
  League GetCurrentLeague() const { return currentLeague; }
  int32_t GetCurrentRecoveryJuices() const { return recoveryJuiceCount; }
  int32_t GetTrainingSlotCount() const { return trainingSlots; }
  int32_t GetCurrentLaurels() const { return currentLaurels; }
  int32_t GetLocalGamesPlayed() const { return localGamesPlayed; }
  int32_t GetLocalGamesWon() const { return localGamesWon; }
  int32_t GetOnlineGamesPlayed() const { return onlineGamesPlayed; }
  int32_t GetOnlineGamesWon() const { return onlineGamesWon; }
  int32_t GetECCWins() const { return ECCsWon; }
  int32_t GetPointsFor() const { return pointsFor; }
  int32_t GetPointsAllowed() const { return pointsAllowed; }
  int32_t GetTouchdownsScored() const { return touchdownsScored; }
  int32_t GetFieldGoalsMade() const { return fieldGoalsMade; }
  int32_t GetFieldGoalsAttempted() const { return fieldGoalsAttempted; }
  int32_t GetLongestFieldGoal() const { return longestFiedlGoal; }
  int32_t GetMostPassingInGame() const { return mostPassingYardsInGame; }
  int32_t GetMostRushingInGame() const { return mostRushingYardsInGame; }
  int32_t GetInterceptionsGained() const { return interceptionsGained; }
  int32_t GetInterceptionsThrown() const { return interceptionsThrown; }
  int32_t GetDailyWins() const { return dailyWins; }
  const std::vector<std::string>& GetAllOwnedJerseySetBundles() const { return allOwnedJerseySetBundles; }
  const std::vector<JerseySet*>& GetAllOwnedJerseySets() const { return allOwnedJerseySets; }
  const std::vector<SpriteAsset*>& GetAllOwnedLogos() const { return allOwnedLogos; }
  const std::vector<AssetRef<Playbook>>& GetAllOwnedPlaybooks() const { return allOwnedPlayBundles; }
  const std::vector<std::string>& GetAllCompletedAchievements() const { return completedAchievements; }
  const std::vector<std::string>& GetAllFinishedAchievements() const { return finishedAchievements; }
  const std::vector<std::string>& GetAllCompletedSeasonChallenges() const { return completedSeasonChallenges; }
  const std::vector<std::string>& GetAllCompletedSeasonRewards() const { return completedSeasonRewards; }
  const std::vector<std::string>& GetAllFinishedSeasonRewards() const { return finishedSeasonRewards; }
  void SetCurrentLevel(int32_t v) { currentLevel = v; }
  void SetCurrentExperience(int32_t v) { experiencePoints = v; }
  void SetCurrentCredits(int32_t v) { currentCredits = v; }
  void SetCurrentDiamonds(int32_t v) { currentDiamonds = v; }
  void SetCurrentTrophies(int32_t v) { currentTrophies = v; }  ///< no league update
  void SetLocalGamesPlayed(int32_t v) { localGamesPlayed = v; }
  void SetLocalGamesWon(int32_t v) { localGamesWon = v; }
  void SetOnlineGamesPlayed(int32_t v) { onlineGamesPlayed = v; }
  void SetOnlineGamesWon(int32_t v) { onlineGamesWon = v; }
  void SetPointsFor(int32_t v) { pointsFor = v; }
  void SetPointsAllowed(int32_t v) { pointsAllowed = v; }
  void SetTouchdownsScored(int32_t v) { touchdownsScored = v; }
  void SetFieldGoalsAttempted(int32_t v) { fieldGoalsAttempted = v; }
  void SetFieldGoalsMade(int32_t v) { fieldGoalsMade = v; }
  void SetInterceptionsGained(int32_t v) { interceptionsGained = v; }
  void SetInterceptionsThrown(int32_t v) { interceptionsThrown = v; }

 private:
  // The steps of the start-up, the load and the save that have no name of their own, in the
  // order those run them.
  void StartFreshSeason();
  bool ChooseRecord();
  void SetUpLevel();
  void ScheduleMonthCheck();
  void InitTeamAndTraining();
  void SubscribeDailyWins();
  bool TakeVerificationFromBackend(GameSave& record);
  void AdoptRecord(const std::shared_ptr<GameSave>& record);
  void LoadTeam(const GameSave& s);
  void LoadOwnedGoods(const GameSave& s);
  void LoadNumbers(const GameSave& s);
  void LoadQuestLists(const GameSave& s);
  void LoadSlotCounts(const GameSave& s);
  void LoadSeason(const GameSave& s);
  void AdoptCurrentRecords();
  void SaveTeamLocation();
  void SaveRecordFields(GameSave& s);
  void WriteStores();

  SaveLoad* storage_ = nullptr;  ///< null: the game's storage
  bool monthCheckPending_ = false;
  /// The roster the network team was authored with, kept at the first opponent load: an
  /// opponent record without a roster plays with it.
  std::optional<std::vector<PlayerData>> authoredNetworkRoster_;
};

/// Registers the "PlayerProfile" asset type.
void RegisterPlayerProfileType(AssetDatabase& db);

template <class SaveCopy>
void PlayerProfile::SaveForMyServerSync(SaveCopy& copy) const {
  if (!cloudGameData) return;
  const GameSave& s = *cloudGameData;
  copy.cJS = s.cJS;
  copy.cL = s.cL;
  copy.cs = s.cs;
  copy.m = s.m;
  copy.aOJS = s.aOJS;
  copy.aOL = s.aOL;
  copy.aOP = s.aOP;
  copy.dcC = s.dcC;
  copy.lPG = s.lPG;
  copy.offP = s.offP;
  copy.defP = s.defP;
  copy.rJC = s.rJC;
  copy.ts = s.ts;
  copy.sExp = s.sExp;
  copy.lGP = s.lGP;
  copy.lGW = s.lGW;
  copy.oGP = s.oGP;
  copy.oGW = s.oGW;
  copy.cW = s.cW;
  copy.pF = s.pF;
  copy.pA = s.pA;
  copy.tS = s.tS;
  copy.fGM = s.fGM;
  copy.fGA = s.fGA;
  copy.dW = s.dW;
  copy.iG = s.iG;
  copy.iT = s.iT;
  copy.lFG = s.lFG;
  copy.mP = s.mP;
  copy.mPY = s.mPY;
  copy.mRY = s.mRY;
  copy.sI = s.sI;
  copy.sM = s.sM;
  copy.qD = s.qD;
  copy.sMWI = s.sMWI;
}

}  // namespace kx
