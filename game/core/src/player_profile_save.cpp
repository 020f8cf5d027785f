// Start-up, load, save, the monthly reset, the daily-win reset and the opponent profile.
#include <algorithm>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/date_time.h"
#include "game/core/event_manager.h"
#include "game/core/player_profile.h"
#include "game/core/save_load.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"
#include "profile_support.h"

namespace kx {
namespace {

constexpr const char* kNoRecordToast = "Could not load player profile data: GameSave not found!";
// Trophies above this number turn into laurels at the monthly reset.
constexpr int32_t kLaurelThreshold = 5000;
// Length given to a play list that the record lacks; a list that is present keeps its own length.
constexpr size_t kPlaybookSlots = 8;
constexpr size_t kDailyChallengeSlots = 3;

// An absent list and an empty one look the same to the callers.
std::vector<std::string> ListOf(const StringArray& a) { return a ? *a : std::vector<std::string>{}; }

// Text that can't be parsed counts as the earliest time, so such a record loses to one with a
// readable time. Two unreadable times are equal, which ChooseRecord treats as a tie.
DateTime TimeOrNever(const std::string& text) { return DateTime::Parse(text).value_or(DateTime::MinValue()); }

// Null when there is no session manager or it has no default profile; callers test for that and go
// without a fallback.
PlayerProfile* DefaultProfile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->defaultPlayerProfile : nullptr;
}

Team* DefaultTeam() {
  PlayerProfile* d = DefaultProfile();
  return d ? d->playerTeam.get() : nullptr;
}

template <class T>
std::string NameOf(const AssetRef<T>& ref) {
  // A reference that did not resolve still gives the name it was authored or loaded with, so
  // saving does not lose it.
  return ref ? ref->name() : ref.name;
}

// The team's jersey set and logo from the record's names, the default team's when empty or
// unknown.
void LoadTeamLooks(Team& team, const GameSave& save) {
  Team* fallback = DefaultTeam();
  JerseySet* set = save.cJS.empty() ? nullptr : PlayerProfile::GetJerseySetFromResources(save.cJS);
  if (!set && fallback) set = fallback->jerseySet.get();
  // With neither a known name nor a default team, this stores an empty reference in place of what
  // the team held.
  team.jerseySet = AssetRef<JerseySet>(set);
  SpriteAsset* logo = save.cL.empty() ? nullptr : PlayerProfile::GetLogoFromResources(save.cL);
  if (!logo && fallback) logo = fallback->teamLogoSprite.get();
  team.teamLogoSprite = AssetRef<SpriteAsset>(logo);
}

// Fills the playbook's slots from the record's play names; unknown names keep the authored play.
void FillSlots(std::vector<AssetRef<Play>>& slots, const std::vector<std::string>& names) {
  SessionManager* hub = SessionManager::instance();
  // Stops at the shorter of the two lists: ten names for eight slots leave the last two names
  // unused, and three names leave slots 3 to 7 as they are.
  for (size_t i = 0; i < names.size() && i < slots.size(); ++i) {
    if (names[i].empty()) continue;  // an unset slot keeps the authored play
    // Without a session manager or its play lookup, each named play takes the error branch below
    // and its slot stays unchanged.
    Play* play = hub && hub->p_rm ? hub->p_rm->GetItem(names[i]) : nullptr;
    if (!play) {
      LogError("Couldn't find " + names[i] + " in prm...");
      continue;
    }
    slots[i] = AssetRef<Play>(play);
  }
}

// Creates a missing list with n empty names, so that callers may dereference it. A list that
// exists is not resized, even if it is shorter than n.
void EnsureSlots(StringArray& a, size_t n) {
  if (!a) a = std::vector<std::string>(n);
}

// Drops from `completed` every name that also stands in `finished`.
void RemoveFinished(std::vector<std::string>& completed, const std::vector<std::string>& finished, const std::string& warning) {
  for (const std::string& name : finished) {
    // Removes one occurrence per finished name. With completed A, B and finished B, only A remains
    // and one warning is logged.
    auto it = std::find(completed.begin(), completed.end(), name);
    if (it == completed.end()) continue;
    completed.erase(it);
    LogWarning(warning + name);
  }
}

}  // namespace

// Gives null both for a missing session manager or lookup and for a failed lookup, so callers
// handle these cases alike, as an unknown name.
JerseySet* PlayerProfile::GetJerseySetFromResources(std::string_view name) {
  SessionManager* hub = SessionManager::instance();
  return hub && hub->j_srm ? hub->j_srm->GetItem(name) : nullptr;
}

SpriteAsset* PlayerProfile::GetLogoFromResources(std::string_view name) {
  SessionManager* hub = SessionManager::instance();
  return hub && hub->l_rm ? hub->l_rm->GetItem(name) : nullptr;
}

// An unknown bundle or a missing database gives an empty list, and names that no longer resolve
// are left out, so the result never holds null.
std::vector<JerseySet*> JerseySetsOfBundle(std::string_view bundleName) {
  std::vector<JerseySet*> out;
  AssetDatabase* db = AssetDatabase::Current();
  const StringDatabase* bundle = db ? db->Get<StringDatabase>(bundleName) : nullptr;
  if (!bundle) return out;
  for (const std::string& name : bundle->GetAllItems())
    if (JerseySet* set = PlayerProfile::GetJerseySetFromResources(name)) out.push_back(set);
  return out;
}

// Each item is looked up again by name instead of using the bundle's own pointer. The pointers
// then come from the same lookup that LoadTeamLooks uses, which matters because GrantBundleItems
// compares owned logos by pointer.
std::vector<SpriteAsset*> LogosOfBundle(std::string_view bundleName) {
  std::vector<SpriteAsset*> out;
  AssetDatabase* db = AssetDatabase::Current();
  const SpriteBundle* bundle = db ? db->Get<SpriteBundle>(bundleName) : nullptr;
  if (!bundle) return out;
  for (const AssetRef<SpriteAsset>& item : bundle->GetAllItems())
    if (SpriteAsset* logo = PlayerProfile::GetLogoFromResources(NameOf(item))) out.push_back(logo);
  return out;
}

// A profile with its own storage uses that; otherwise the global one serves. Code in this class
// should go through here so that both cases work.
SaveLoad& PlayerProfile::storage() const { return storage_ ? *storage_ : SaveLoad::Global(); }

// ---- start-up ----

bool PlayerProfile::Init() {
  // The order matters: ChooseRecord settles which record is current, LoadSavedGameData reads it,
  // and the level, league and month check work on the loaded numbers. If either of the first two
  // fails, start-up stops there and the later steps do not run.
  SessionManager* hub = SessionManager::instance();
  if (hub) hub->InitializeQuests();
  StartFreshSeason();
  if (!ChooseRecord()) return false;
  if (!LoadSavedGameData()) return false;
  SetUpLevel();
  // The load takes no league from the record, so it is derived from the loaded trophies.
  currentLeague = LeagueOf(currentTrophies);
  // With a known server clock this may reset the season and save at once, so the quests started
  // next already see the new month.
  ScheduleMonthCheck();
  if (hub) hub->InitAllActiveQuests();
  InitTeamAndTraining();
  SubscribeDailyWins();
  return true;
}

// The load overwrites this season with the saved one.
void PlayerProfile::StartFreshSeason() {
  activeSeasonQuests.clear();
  if (SeasonLink* season = SessionLinks::Get().season) season->NewSeason();
}

// The newer save time wins, a tie goes to the device copy; false (with the red toast) when
// there is neither.
bool PlayerProfile::ChooseRecord() {
  SaveRecords& records = storage().records();
  // These are references to the stored pointers, so assigning to them changes which record the
  // storage holds. After a choice both point to the same object, and an edit through one shows in
  // the other.
  std::shared_ptr<GameSave>& cloud = records.current;
  std::shared_ptr<GameSave>& device = records.currentLocal;
  if (cloud) {
    // A device copy saved 60 seconds after the cloud copy gives 60 and wins; one saved 60 seconds
    // before gives -60 and is replaced.
    if (device && TimeOrNever(device->sT).SecondsSince(TimeOrNever(cloud->sT)) >= 0) {
      LogWarning("Using local data file instead of cloud for newest version...Forcing new upload");
      cloud = device;
      // Only verified accounts upload the cloud copy.
      if (cloud->AV) storage().ForceSaveToCloud();
    } else {
      LogInfo("Using cloud data file instead of local for newest version...Forcing new local save");
      // Also reached when there is no device copy at all, which then starts out as the cloud
      // record.
      device = cloud;
    }
  } else {
    // The device copy may be missing as well; the null test below catches that.
    cloud = device;
  }
  if (!cloud) {
    ShowToast(kNoRecordToast, kToastRed);
    return false;
  }
  if (!cloud->AV) LogWarning("Using local data file instead of cloud for unverified user...");
  return true;
}

void PlayerProfile::SetUpLevel() {
  LevelLink* levels = SessionLinks::Get().levels;
  if (!levels) return;
  // The level is worked out from the loaded experience, so LoadNumbers must have run before this.
  currentLevel = levels->GetLevelForXP(experiencePoints);
  // The callbacks capture this profile, so it has to stay alive for as long as they can be called.
  levels->Init(
      currentLevel, experiencePoints, [this] { OnLevelUp(); }, [this] { OnGainExp(); });
  baseLevelExperience = levels->GetXPforLevel(currentLevel);
  // The two bounds enclose the current level: at level 4 they are the starts of levels 4 and 5.
  // AddExperience relies on this when it moves both up.
  nextLevelExperience = levels->GetXPforLevel(currentLevel + 1);
}

// The month check needs the server clock; without it, it waits for the first server time.
void PlayerProfile::ScheduleMonthCheck() {
  BackendLink* backend = SessionLinks::Get().backend;
  if (backend && backend->ServerClockKnown()) {
    CheckSeasonChallengeStatus();
  } else if (backend && !monthCheckPending_) {
    // The flag keeps a repeated start-up from adding a second listener while the clock is still
    // unknown.
    monthCheckPending_ = true;
    backend->AddTimeFirstSavedListener([this] { CheckSeasonChallengeStatus(); });
  }
}

void PlayerProfile::InitTeamAndTraining() {
  if (RosterLink* roster = SessionLinks::Get().roster) {
    roster->TeamManagerInit();
    roster->TrainingManagerInit();
  }
}

// The bus keeps one subscription per (object, member), so a repeated start-up adds none.
void PlayerProfile::SubscribeDailyWins() {
  if (EventManager* bus = EventManager::Instance()) bus->AddListener(this, &PlayerProfile::IncrementDailyWins);
}

// ---- load ----

bool PlayerProfile::LoadSavedGameData() {
  // Holding a shared pointer of its own keeps the record alive through the load, even if the
  // storage is given another one meanwhile.
  std::shared_ptr<GameSave> record = storage().records().current;
  if (!record) {
    ShowToast(kNoRecordToast, kToastRed);
    return false;
  }
  // The flag is set early, but the save waits until the end. SaveGameData copies the profile's
  // fields into the record, so saving before they are loaded would overwrite the player's
  // progress.
  const bool saveAtEnd = TakeVerificationFromBackend(*record);
  // Has to come before LoadTeam, which reads the device-only record, and before LoadPlaybook,
  // which reads the record adopted here.
  AdoptRecord(record);
  const GameSave& s = *record;
  LoadTeam(s);
  LoadOwnedGoods(s);
  LoadNumbers(s);
  LoadQuestLists(s);
  LoadSlotCounts(s);
  LoadSeason(s);
  // Needs LoadTeam to have run, since that attaches the playbook whose slots are filled here.
  LoadPlaybook();
  // Comes after the roster, looks and plays are in place, so that the team initializes with the
  // loaded data.
  if (Team* team = playerTeam.get()) team->Init();
  ChallengeRewardsIntegrityCheck();
  AchievementsIntegrityCheck();
  JSONIntegrityCheck();
  // Follows JSONIntegrityCheck, which may have replaced the last-played text that is parsed here.
  DailyWinsSetup();
  if (saveAtEnd) {
    LogInfo("Saving player local account to cloud for first time.");
    SaveGameData();
  }
  if (RealtimeLink* realtime = SessionLinks::Get().realtime) realtime->CheckMigrationStatus();
  return true;
}

// An account verified since its last save: the record says so from now on (true: save at the
// end of the load).
bool PlayerProfile::TakeVerificationFromBackend(GameSave& record) {
  BackendLink* backend = SessionLinks::Get().backend;
  // True only on the change from unverified to verified. Once the record carries the flag, later
  // loads return false and cause no extra save.
  if (record.AV || !backend || !backend->userIsVerified()) return false;
  LogInfo("User logged in for first time since verifying account... Handling it.");
  record.AV = true;
  return true;
}

void PlayerProfile::AdoptRecord(const std::shared_ptr<GameSave>& record) {
  // The profile shares the record with the storage and does not copy it, so what SaveRecordFields
  // writes lands in that same object.
  cloudGameData = record;
  oldLocalSaveData = storage().records().localSaveData;
  BackendLink* backend = SessionLinks::Get().backend;
  userDisplayName = backend ? backend->GetDisplayName() : "Player";
}

void PlayerProfile::LoadTeam(const GameSave& s) {
  Team* team = playerTeam.get();
  if (!team) {
    LogError("KX: Player profile " + name() + " has no team.");
    return;
  }
  team->playbook = myPlaybook;
  // Location and coach come from the device-only record; without one the team keeps the values it
  // has.
  if (oldLocalSaveData) {
    team->teamLocation = oldLocalSaveData->teamLocation;
    team->headCoachName = oldLocalSaveData->headCoachName;
  }
  Team* fallback = DefaultTeam();
  // An empty roster in the record is replaced by the default team's; without a default team the
  // current roster stays.
  if (!s.pDS.empty()) team->playerDataSets = s.pDS;
  else if (fallback) team->playerDataSets = fallback->playerDataSets;
  team->CitySchool = s.cs.empty() ? "Embertown" : s.cs;
  team->teamMascot = s.m.empty() ? "Lanterns" : s.m;
  LoadTeamLooks(*team, s);
}

void PlayerProfile::LoadOwnedGoods(const GameSave& s) {
  // The names have to be set first, because the next call resolves them into the actual sets. The
  // logos below work the same way.
  allOwnedJerseySetBundles = ListOf(s.aOJS);
  LoadAllOwnedJerseySetsFromResources();
  allOwnedLogoBundles = ListOf(s.aOL);
  LoadAllOwnedLogosFromResources();
}

// The level field `lvl` is not read: the level follows from the experience.
void PlayerProfile::LoadNumbers(const GameSave& s) {
  experiencePoints = s.exp;
  monthlyChallengeExperiencePoints = s.sExp;
  lastPlayedGame = s.lPG;
  recoveryJuiceCount = s.rJC;
  trainingSlots = s.ts;
  currentCredits = s.c;
  currentDiamonds = s.d;
  currentTrophies = s.t;
  currentLaurels = s.l;
  localGamesPlayed = s.lGP;
  localGamesWon = s.lGW;
  onlineGamesPlayed = s.oGP;
  onlineGamesWon = s.oGW;
  ECCsWon = s.cW;
  pointsFor = s.pF;
  pointsAllowed = s.pA;
  touchdownsScored = s.tS;
  fieldGoalsMade = s.fGM;
  fieldGoalsAttempted = s.fGA;
  interceptionsGained = s.iG;
  interceptionsThrown = s.iT;
  longestFiedlGoal = s.lFG;
  mostPointsInAGame = s.mP;
  mostRushingYardsInGame = s.mRY;
  mostPassingYardsInGame = s.mPY;
  dailyWins = s.dW;
  seasonInitialized = s.sI;
}

void PlayerProfile::LoadQuestLists(const GameSave& s) {
  completedAchievements = ListOf(s.cA);
  completedSeasonChallenges = ListOf(s.cSC);
  completedSeasonRewards = ListOf(s.cSR);
  finishedAchievements = ListOf(s.fA);
  finishedSeasonRewards = ListOf(s.fSR);
}

// Three daily-challenge slots (empty ones for any other count) and at least one training slot.
void PlayerProfile::LoadSlotCounts(const GameSave& s) {
  dailyChallengeCompletionTimes = ListOf(s.dcC);
  if (dailyChallengeCompletionTimes.size() != kDailyChallengeSlots)
    dailyChallengeCompletionTimes = std::vector<std::string>(kDailyChallengeSlots);
  // Corrects the count that LoadNumbers has just set, so it must run after it.
  if (trainingSlots == 0) trainingSlots = 1;
}

void PlayerProfile::LoadSeason(const GameSave& s) {
  if (SeasonLink* season = SessionLinks::Get().season) {
    // The season link receives the record's stats and the profile takes its copy back from there.
    // The link's stats are the ones a later save writes.
    season->CurrentSeasonStats() = s.sD;
    seasonData = season->CurrentSeasonStats();
  } else {
    seasonData = s.sD;
  }
}

void PlayerProfile::LoadAllOwnedJerseySetsFromResources() {
  // Clearing first means that a repeated load does not double the list. The sets are added
  // directly and not through GrantBundleItems, so loading pays no diamonds for duplicates.
  allOwnedJerseySets.clear();
  if (allOwnedJerseySetBundles.empty()) {
    LogError("KX: All earned jersey set bundles is null...");
    return;
  }
  for (const std::string& bundle : allOwnedJerseySetBundles)
    for (JerseySet* set : JerseySetsOfBundle(bundle)) allOwnedJerseySets.push_back(set);
}

// Mirrors the jersey sets: the owned logos are rebuilt from the bundle names, and an empty name
// list leaves them empty with an error logged.
void PlayerProfile::LoadAllOwnedLogosFromResources() {
  allOwnedLogos.clear();
  if (allOwnedLogoBundles.empty()) {
    LogError("KX: All earned logos is null...");
    return;
  }
  for (const std::string& bundle : allOwnedLogoBundles)
    for (SpriteAsset* logo : LogosOfBundle(bundle)) allOwnedLogos.push_back(logo);
}

void PlayerProfile::LoadPlaybook() {
  if (!cloudGameData) return;
  // A record without play lists gets eight empty names in each. That makes the dereferences below
  // valid, and FillSlots skips empty names, so the authored plays stay.
  EnsureSlots(cloudGameData->offP, kPlaybookSlots);
  EnsureSlots(cloudGameData->defP, kPlaybookSlots);
  Team* team = playerTeam.get();
  Playbook* book = team ? team->playbook.get() : nullptr;
  if (!book) return;
  FillSlots(book->offensivePlays, *cloudGameData->offP);
  FillSlots(book->defensivePlays, *cloudGameData->defP);
}

// A reward in both lists counts as finished, the later of the two states, and is dropped from the
// completed ones.
void PlayerProfile::ChallengeRewardsIntegrityCheck() {
  RemoveFinished(completedSeasonRewards, finishedSeasonRewards, "KX: Discrepency found in Season Reward Completed/Finished -  ");
}

void PlayerProfile::AchievementsIntegrityCheck() {
  RemoveFinished(completedAchievements, finishedAchievements,
                 "KX: Discrepency found in Achievement Reward Completed/Finished -  ");
}

void PlayerProfile::JSONIntegrityCheck() {
  // Missing text and "0" are brought to one form here, so later code has a single value for never
  // played.
  if (lastPlayedGame.empty() || lastPlayedGame == "0") lastPlayedGame = kNeverText;
  if (allOwnedJerseySetBundles.empty()) LogWarning("JSON Integrity Check Failed, loading default profile");
  if (SeasonLink* season = SessionLinks::Get().season) {
    // A reference into the season link, so raising week 0 to 1 changes the live stats.
    SeasonData::Stats& stats = season->CurrentSeasonStats();
    if (stats.currentWeek == 0) {
      LogWarning("Season data week 1 was 0...");
      stats.currentWeek = 1;
    }
  }
}

void PlayerProfile::DailyWinsSetup() {
  std::optional<DateTime> last = DateTime::Parse(lastPlayedGame);
  // Without a readable date there is nothing to compare, and the loaded number of wins stays.
  if (!last) return;
  // Only the day of the month counts, by the device's own clock.
  if (last->Day() != DeviceLocalNow().Day()) dailyWins = 0;
}

// ---- save ----

void PlayerProfile::SaveGameData() {
  // Runs before anything is copied, so changes the callback makes to the profile still get into
  // this save.
  if (onSaveData) onSaveData();
  AdoptCurrentRecords();
  if (!cloudGameData) {
    // Writing now would replace the player's files with an empty record.
    LogError("KX: Refusing to save player profile " + name() + ": no save record is loaded.");
    return;
  }
  SaveTeamLocation();
  SaveRecordFields(*cloudGameData);
  SaveAllOwnedJerseySetBundles();
  SaveAllOwnedLogoBundles();
  SaveAllOwnedPlayBundles();
  SavePlaybook();
  if (SessionManager* hub = SessionManager::instance()) hub->SaveQuestData(storage().records());
  // Must be last, since the steps above only change records in memory and this writes them out.
  WriteStores();
}

// A profile that has none yet takes the records in use.
void PlayerProfile::AdoptCurrentRecords() {
  SaveRecords& records = storage().records();
  // Fills in only what is missing. A profile that already holds a record keeps it, even if the
  // storage has switched to another since.
  if (!cloudGameData) cloudGameData = records.current;
  if (!oldLocalSaveData) oldLocalSaveData = records.localSaveData;
}

// The device-only record keeps where the team plays and who coaches it.
void PlayerProfile::SaveTeamLocation() {
  Team* team = playerTeam.get();
  // Without a team there is nothing to copy, and the location and coach saved earlier stay.
  if (!oldLocalSaveData || !team) return;
  oldLocalSaveData->teamLocation = team->teamLocation;
  oldLocalSaveData->headCoachName = team->headCoachName;
}

void PlayerProfile::SaveRecordFields(GameSave& s) {
  // Without a team, the record keeps the roster, looks and names it had.
  if (Team* team = playerTeam.get()) {
    s.pDS = team->SavePlayerData();
    s.cJS = NameOf(team->jerseySet);
    s.cL = NameOf(team->teamLogoSprite);
    s.cs = team->CitySchool;
    s.m = team->teamMascot;
  }
  s.lPG = lastPlayedGame;
  s.rJC = recoveryJuiceCount;
  s.ts = trainingSlots;
  s.exp = experiencePoints;
  s.sExp = monthlyChallengeExperiencePoints;
  // Written along with the rest, although LoadNumbers works from experience alone.
  s.lvl = currentLevel;
  s.c = currentCredits;
  s.d = currentDiamonds;
  s.t = currentTrophies;
  s.l = currentLaurels;
  s.lGP = localGamesPlayed;
  s.lGW = localGamesWon;
  s.oGP = onlineGamesPlayed;
  s.oGW = onlineGamesWon;
  s.cW = ECCsWon;
  s.pF = pointsFor;
  s.pA = pointsAllowed;
  s.tS = touchdownsScored;
  s.fGM = fieldGoalsMade;
  s.fGA = fieldGoalsAttempted;
  s.iG = interceptionsGained;
  s.iT = interceptionsThrown;
  s.lFG = longestFiedlGoal;
  s.mPY = mostPassingYardsInGame;
  s.mRY = mostRushingYardsInGame;
  s.mP = mostPointsInAGame;
  s.dW = dailyWins;
  s.sI = seasonInitialized;
  s.cA = completedAchievements;
  s.fA = finishedAchievements;
  s.cSC = completedSeasonChallenges;
  s.cSR = completedSeasonRewards;
  s.fSR = finishedSeasonRewards;
  s.dcC = dailyChallengeCompletionTimes;
  // Taken from the season link and not from the profile's copy. Without a link the record keeps
  // the stats it had.
  if (SeasonLink* season = SessionLinks::Get().season) s.sD = season->CurrentSeasonStats();
}

// The record becomes the one in use and goes to the device file, to the cloud for a verified
// account, and the device-only record to the preferences.
void PlayerProfile::WriteStores() {
  SaveLoad& saves = storage();
  // The save calls below are given no record, so the one to write must first be made current.
  saves.records().current = cloudGameData;
  BackendLink* backend = SessionLinks::Get().backend;
  // Without a backend the id passed is empty; the device file is still written.
  saves.SaveLocalDataFile(backend ? backend->player4digitID() : std::string());
  if (cloudGameData->AV) saves.SaveGameToCloud();
  saves.SaveOldLocalData();
}

void PlayerProfile::SaveAllOwnedJerseySetBundles() {
  PlayerProfile* fallback = DefaultProfile();
  // An empty list is saved as the default profile's bundles, so the next load finds something to
  // resolve. Without a default profile the empty list itself is saved.
  cloudGameData->aOJS = allOwnedJerseySetBundles.empty() && fallback ? fallback->allOwnedJerseySetBundles
                                                                     : allOwnedJerseySetBundles;
}

void PlayerProfile::SaveAllOwnedLogoBundles() {
  PlayerProfile* fallback = DefaultProfile();
  cloudGameData->aOL = allOwnedLogoBundles.empty() && fallback ? fallback->allOwnedLogoBundles : allOwnedLogoBundles;
}

void PlayerProfile::SaveAllOwnedPlayBundles() {
  std::vector<std::string> names;
  // Goes through NameOf, so a playbook that did not resolve is still saved under its name.
  for (const AssetRef<Playbook>& book : allOwnedPlayBundles) names.push_back(NameOf(book));
  cloudGameData->aOP = std::move(names);
}

void PlayerProfile::SavePlaybook() {
  EnsureSlots(cloudGameData->offP, kPlaybookSlots);
  EnsureSlots(cloudGameData->defP, kPlaybookSlots);
  Team* team = playerTeam.get();
  const Playbook* book = team ? team->playbook.get() : nullptr;
  if (!book) return;
  auto write = [](std::vector<std::string>& out, const std::vector<AssetRef<Play>>& plays) {
    // Stops at the shorter list, so the record's length never changes: ten plays against eight
    // names save the first eight.
    for (size_t i = 0; i < plays.size() && i < out.size(); ++i) out[i] = NameOf(plays[i]);
  };
  write(*cloudGameData->offP, book->offensivePlays);
  write(*cloudGameData->defP, book->defensivePlays);
}

void PlayerProfile::CheckSeasonChallengeStatus() {
  BackendLink* backend = SessionLinks::Get().backend;
  // Deferred while the server clock is unknown: its month would be meaningless.
  if (!cloudGameData || !backend || !backend->ServerClockKnown()) return;
  int32_t month = backend->ServerMonth();
  // Any other month triggers the reset; there is no test for which is later. A record already
  // marked with the server's month is left alone, so repeated calls do nothing more.
  if (cloudGameData->sM == month) return;
  LogInfo("Clearing Season Pass Data for reset....");
  // Stored before the reset because the reset ends with a save. The new month and the cleared data
  // thus go out together, and the next start does not reset again.
  cloudGameData->sM = month;
  ResetMonthlyChallengePass();
}

// Clears the season's rewards, challenges and experience; achievements and credits are kept.
// Calling it directly skips the month test in CheckSeasonChallengeStatus.
void PlayerProfile::ResetMonthlyChallengePass() {
  seasonInitialized = false;
  completedSeasonChallenges.clear();
  completedSeasonRewards.clear();
  finishedSeasonRewards.clear();
  monthlyChallengeExperiencePoints = 0;
  if (const std::shared_ptr<GameSave>& record = storage().records().current) record->qD.clear();
  if (currentTrophies > kLaurelThreshold) {
    // The laurels have to be worked out before the trophies are cut: 5600 trophies give 600
    // laurels and leave 5000. Exactly 5000 changes nothing.
    currentLaurels = profile_detail::AddSaturated(currentLaurels, int64_t{currentTrophies} - kLaurelThreshold);
    currentTrophies = kLaurelThreshold;
  }
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->ShowNewMonthWindow();
  // Saves only after all changes above, so the record never holds a half-finished reset.
  SaveGameData();
}

// Dresses this profile's team as the downloaded opponent: roster, names, looks and plays. Credits,
// quests and other progress are not loaded from that record.
void PlayerProfile::LoadNetworkPlayerData() {
  // The load overwrites the team, so profiles of any other type are turned away before anything is
  // touched.
  if (profileType != ProfileType::Network) {
    LogError("Tried to load player data on non-network profile...");
    return;
  }
  std::shared_ptr<GameSave> record = storage().records().networkPlayerData;
  if (!record) {
    LogError("KX: No downloaded opponent record to load.");
    return;
  }
  BackendLink* backend = SessionLinks::Get().backend;
  userDisplayName = backend ? backend->networkPlayerDisplayName() : std::string();
  Team* team = playerTeam.get();
  if (!team) {
    LogError("KX: Player profile " + name() + " has no team.");
    return;
  }
  // Kept once, before the first opponent replaces the roster. Taking it again later would store
  // the previous opponent's players as the authored ones.
  if (!authoredNetworkRoster_) authoredNetworkRoster_ = team->playerDataSets;
  // A record without a roster plays with the computer team's (or, when that team has none
  // authored, the default team's), never with an empty team.
  std::vector<PlayerData> roster = record->pDS;
  if (roster.empty()) {
    LogWarning("KX: The opponent's record has no roster; the computer team's roster plays.");
    roster = *authoredNetworkRoster_;
    if (Team* fallback = DefaultTeam(); roster.empty() && fallback) roster = fallback->playerDataSets;
  }
  team->playerDataSets = roster;
  team->CitySchool = record->cs.empty() ? "Network Default" : record->cs;
  team->teamMascot = record->m.empty() ? "Emberators" : record->m;
  LoadTeamLooks(*team, *record);
  // Puts the profile's own playbook back before the plays are read, because an earlier opponent
  // without play lists may have left the default team's attached.
  team->playbook = myPlaybook;
  LoadNetworkPlayerPlaybook();
  // Comes last, when roster, looks and playbook are all set.
  team->InitForNetworkGame(roster);
}

void PlayerProfile::LoadNetworkPlayerPlaybook() {
  std::shared_ptr<GameSave> record = storage().records().networkPlayerData;
  Team* team = playerTeam.get();
  if (!record || !team) return;
  // Both lists are needed: if either is missing, the default team's whole playbook is used.
  // LoadPlaybook differs here, as it fills in empty names and keeps the player's own book.
  if (!record->offP || !record->defP) {
    Team* fallback = DefaultTeam();
    if (fallback) team->playbook = fallback->playbook;
    return;
  }
  Playbook* book = team->playbook.get();
  if (!book) return;
  FillSlots(book->offensivePlays, *record->offP);
  FillSlots(book->defensivePlays, *record->defP);
}

}  // namespace kx
