/*
 * Changes a player's progress in memory: experience, currencies, training resources, counters,
 * owned bundles and quest lists. Nothing here writes to storage; the changes last only once
 * SaveGameData has copied them into the save record. Several changes also refresh the main menu,
 * if one is linked. Rewards can cascade: surplus juice becomes credits, and a bundle item already
 * owned becomes diamonds. The registration at the end reads the authored settings, such as the
 * storage limits, from an asset.
 */
#include "game/core/player_profile.h"

#include <algorithm>
#include <limits>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/asset_enums.h"
#include "game/core/session_links.h"
#include "profile_support.h"

namespace kx {

using profile_detail::AddSaturated;
using profile_detail::AppendUnique;
using profile_detail::Remove;

namespace {

constexpr int32_t kJuiceCredits = 25;
constexpr int32_t kDuplicateDiamonds = 50;
constexpr int32_t kDailyWinsForBonus = 5;

void RefreshCurrencies() {
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->UpdateMainMenuUIInfo();
}

}  // namespace

void PlayerProfile::AddExperience(int32_t val) {
  experiencePoints = AddSaturated(experiencePoints, val);
  // Past the top level the next start reads 0; the level stops there.
  const LevelLink* levels = SessionLinks::Get().levels;
  // Without level data the player also counts as being at the top, so experience still adds up but
  // the level stays.
  bool atTop = !levels || currentLevel >= levels->MaxLevel();
  if (!atTop && experiencePoints >= nextLevelExperience) {
    int32_t oldLevel = currentLevel;
    baseLevelExperience = nextLevelExperience;
    currentLevel = oldLevel + 1;
    // The next goal is the start of the level above the current one, hence oldLevel + 2: reaching
    // level 4 at 300 points makes 300 the base and the start of level 5 the new goal.
    nextLevelExperience = levels ? levels->GetXPforLevel(oldLevel + 2) : 0;
  }
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->SetUpExperienceBar();
}

void PlayerProfile::AddSeasonExperience(int32_t val) {
  monthlyChallengeExperiencePoints = AddSaturated(monthlyChallengeExperiencePoints, val);
}

void PlayerProfile::SetCurrentMonthlyChallengeExperience(int32_t val) {
  monthlyChallengeExperiencePoints = val;
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->UpdatePlayerChallengeExperienceBar();
}

void PlayerProfile::IncrementCredits(int32_t val) {
  // The limit is tested before adding and the sum is not cut: with a limit of 1000, 990 plus 50
  // gives 1040, and further gains are refused until credits are spent. Negative amounts skip the
  // test, so spending works with a full bank.
  if (val >= 0 && currentCredits >= maxCredits) {
    if (SessionLinks::Get().mainMenu)
      ShowToast("Credit Bank is Full!  Spend your credits to continue earning more!", kToastRed);
    return;
  }
  currentCredits = AddSaturated(currentCredits, val);
  RefreshCurrencies();
}

void PlayerProfile::IncrementDiamonds(int32_t val) {
  currentDiamonds = AddSaturated(currentDiamonds, val);
  RefreshCurrencies();
}

void PlayerProfile::IncrementTrophies(int32_t val) {
  // A loss stops at zero: 10 trophies minus 30 leaves 0. The league depends on the total, so it is
  // worked out again after each change here.
  currentTrophies = std::max(0, AddSaturated(currentTrophies, val));
  currentLeague = LeagueOf(currentTrophies);
  RefreshCurrencies();
}

void PlayerProfile::IncrementCurrentLaurels(int32_t val) { currentLaurels = AddSaturated(currentLaurels, val); }

void PlayerProfile::IncrementRecoveryJuiceCount(int32_t val) {
  if (val < 0) {
    recoveryJuiceCount = AddSaturated(recoveryJuiceCount, val);
    return;
  }
  // Goes unit by unit because each one is either stored or converted: with 9 of 10 held, a gain of
  // 3 stores one and turns two into 50 credits, which IncrementCredits refuses if the bank is
  // full.
  for (int32_t i = 0; i < val; ++i) {
    if (recoveryJuiceCount < maxJuices) {
      ++recoveryJuiceCount;
      continue;
    }
    ShowToast("Recovery Juice Storage full, extra juice is converted to credits!", kToastYellow);
    IncrementCredits(kJuiceCredits);
  }
}

void PlayerProfile::IncrementTrainingSlotCount() {
  if (trainingSlots < maxTrainingSlots) ++trainingSlots;
}

void PlayerProfile::IncrementDailyWins(const WinGameEvent&) {
  dailyWins = AddSaturated(dailyWins, 1);
  // Testing for equality pays the bonus on the fifth win alone; a sixth adds nothing.
  // DailyWinsSetup puts the count back to zero.
  if (dailyWins == kDailyWinsForBonus) IncrementCredits(GetDailyWinBonusVal());
}

// A modifier of 10 and a league number of 3 give 50 + 30 = 80 credits.
int32_t PlayerProfile::GetDailyWinBonusVal() const { return 50 + dailyBonusLeagueModifier * EnumNumber(currentLeague); }

// Single-game records keep the larger value, while field goals are added to running totals.
// IncrementFieldGoalsMade and IncrementFieldGoalsAttempted feed the same totals, so a kick
// reported both ways counts twice.
void PlayerProfile::HandleFinalGameStats(const GameStatsContainer& gsc) {
  longestFiedlGoal = std::max(longestFiedlGoal, gsc.longFG);
  mostRushingYardsInGame = std::max(mostRushingYardsInGame, gsc.rushingYards);
  mostPassingYardsInGame = std::max(mostPassingYardsInGame, gsc.passingYards);
  mostPointsInAGame = std::max(mostPointsInAGame, gsc.pointsFor);
  fieldGoalsMade = AddSaturated(fieldGoalsMade, gsc.fgMade);
  fieldGoalsAttempted = AddSaturated(fieldGoalsAttempted, gsc.fgAttempt);
}

void PlayerProfile::IncrementLocalGamesPlayed() { localGamesPlayed = AddSaturated(localGamesPlayed, 1); }
void PlayerProfile::IncrementLocalGamesWon() { localGamesWon = AddSaturated(localGamesWon, 1); }
void PlayerProfile::IncrementOnlineGamesPlayed() { onlineGamesPlayed = AddSaturated(onlineGamesPlayed, 1); }
void PlayerProfile::IncrementOnlineGamesWon() { onlineGamesWon = AddSaturated(onlineGamesWon, 1); }
void PlayerProfile::IncrementECCWins() { ECCsWon = AddSaturated(ECCsWon, 1); }
void PlayerProfile::IncrementTouchdownsScored() { touchdownsScored = AddSaturated(touchdownsScored, 1); }
void PlayerProfile::IncrementFieldGoalsAttempted() { fieldGoalsAttempted = AddSaturated(fieldGoalsAttempted, 1); }
void PlayerProfile::IncrementFieldGoalsMade() { fieldGoalsMade = AddSaturated(fieldGoalsMade, 1); }
void PlayerProfile::IncrementInterceptionsGained() { interceptionsGained = AddSaturated(interceptionsGained, 1); }
void PlayerProfile::IncrementInterceptionsThrown() { interceptionsThrown = AddSaturated(interceptionsThrown, 1); }
void PlayerProfile::AddPointsFor(int32_t val) { pointsFor = AddSaturated(pointsFor, val); }
void PlayerProfile::AddPointsAllowed(int32_t val) { pointsAllowed = AddSaturated(pointsAllowed, val); }

namespace {

// Grants each item of a bundle once; an item already owned becomes diamonds instead.
template <class Item>
void GrantBundleItems(PlayerProfile& profile, const std::vector<Item*>& items, std::vector<Item*>& owned,
                      const char* convertedToast, const std::function<void(Item&)>& addPicker) {
  for (Item* item : items) {
    if (!item) continue;
    // Ownership is tested by pointer against the list being extended, so an item listed twice in
    // one bundle is granted the first time and converted the second.
    if (std::find(owned.begin(), owned.end(), item) != owned.end()) {
      profile.IncrementDiamonds(kDuplicateDiamonds);
      if (EffectsLink* fx = SessionLinks::Get().effects) fx->PlayDiamondRewardEffect();
      if (SessionLinks::Get().mainMenu) ShowToast(convertedToast, kToastYellow);
      continue;
    }
    owned.push_back(item);
    addPicker(*item);
  }
}

}  // namespace

// Resolves the bundle name to sets, grants them, then records the name. Both lists have to be kept
// up: a save stores the names, and a load rebuilds the sets from them.
void PlayerProfile::AddNewJerseySetBundle(const std::string& bundleName) {
  GrantBundleItems<JerseySet>(*this, JerseySetsOfBundle(bundleName), allOwnedJerseySets,
                              "Converted jersey set to 50 Diamonds since you already own it!", [](JerseySet& set) {
                                if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->CreateJerseySetBtn(set);
                              });
  allOwnedJerseySetBundles.push_back(bundleName);
}

void PlayerProfile::AddNewLogoBundle(const std::string& bundleName) {
  GrantBundleItems<SpriteAsset>(*this, LogosOfBundle(bundleName), allOwnedLogos,
                                "Converted logo set to 50 Diamonds since you already own it!", [](SpriteAsset& logo) {
                                  if (MainMenuLink* menu = SessionLinks::Get().mainMenu)
                                    menu->CreateLogoSelectBtn(logo);
                                });
  // Appended without a check for duplicates; CheckIfOwnedLogo tells beforehand whether the name is
  // already there.
  allOwnedLogoBundles.push_back(bundleName);
}

// Looks for the bundle's name, not its contents: owning the same sets through another bundle does
// not count.
bool PlayerProfile::CheckIfOwnedJerseySet(std::string_view bundleName) const {
  return std::find(allOwnedJerseySetBundles.begin(), allOwnedJerseySetBundles.end(), bundleName) !=
         allOwnedJerseySetBundles.end();
}

bool PlayerProfile::CheckIfOwnedLogo(std::string_view bundleName) const {
  return std::find(allOwnedLogoBundles.begin(), allOwnedLogoBundles.end(), bundleName) != allOwnedLogoBundles.end();
}

// For goods with a storage limit, purchased means full: 10 juices of 10 gives true. Diamonds have
// no limit here, and an unknown type is logged and answers false.
bool PlayerProfile::CheckIfAlreadyPurchasedShopItem(std::string_view bundleName, RewardType itemType) const {
  switch (itemType) {
    case RewardType::Credits: return currentCredits >= maxCredits;
    case RewardType::Diamonds: return false;
    case RewardType::JerseySet: return CheckIfOwnedJerseySet(bundleName);
    case RewardType::Logo: return CheckIfOwnedLogo(bundleName);
    case RewardType::RecoveryJuice: return recoveryJuiceCount >= maxJuices;
    case RewardType::TrainingSpace: return trainingSlots >= maxTrainingSlots;
    default: break;
  }
  LogError("Item type not found.");
  return false;
}

void PlayerProfile::AddCompletedAchievement(const std::string& questName) {
  AppendUnique(completedAchievements, questName);
}

void PlayerProfile::AddCompletedSeasonChallenge(const std::string& questName) {
  AppendUnique(completedSeasonChallenges, questName);
}

void PlayerProfile::AddCompletedSeasonalReward(const std::string& questName) {
  AppendUnique(completedSeasonRewards, questName);
}

// The name leaves the completed list before it enters the finished one, so that it stands in one
// of them only. The integrity checks at load restore that rule for records that break it.
void PlayerProfile::AddFinishedAchievement(const std::string& questName) {
  Remove(completedAchievements, questName);
  AppendUnique(finishedAchievements, questName);
}

void PlayerProfile::AddFinishedSeasonReward(const std::string& questName) {
  Remove(completedSeasonRewards, questName);
  AppendUnique(finishedSeasonRewards, questName);
}

// An index outside the list gives an empty string without a log entry, whereas the setter logs an
// error and changes nothing. LoadSlotCounts makes the list three long, so 0 to 2 are valid after a
// load.
std::string PlayerProfile::GetDailyChallengeCompletionTime(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= dailyChallengeCompletionTimes.size()) return {};
  return dailyChallengeCompletionTimes[static_cast<size_t>(index)];
}

void PlayerProfile::SetDailyChallengeCompletionTime(int32_t index, const std::string& val) {
  if (index < 0 || static_cast<size_t>(index) >= dailyChallengeCompletionTimes.size()) {
    LogError("KX: Daily challenge slot out of range: " + std::to_string(index));
    return;
  }
  dailyChallengeCompletionTimes[static_cast<size_t>(index)] = val;
}

// The number is ignored, and a name added twice is kept twice. StartFreshSeason empties the list.
void PlayerProfile::AddSeasonChallenge(const std::string& name, int32_t) { activeSeasonQuests.push_back(name); }

// SetUpLevel hands this and OnGainExp to the level link as callbacks.
void PlayerProfile::OnLevelUp() { LogInfo("Leveled up!"); }
void PlayerProfile::OnGainExp() { LogInfo("gained exp"); }

}  // namespace kx

namespace kx {

// Reads authored values only; progress such as credits and trophies comes from LoadNumbers. A load
// replaces the bundle lists read here with the record's. On the default profile they serve as the
// fallback when a player's own list is empty at save time.
void RegisterPlayerProfileType(AssetDatabase& db) {
  db.Register<PlayerProfile>("PlayerProfile", [](AssetReader& r, PlayerProfile& p) {
    r.Field("userDisplayName", p.userDisplayName);
    r.Ref("playerTeam", p.playerTeam);
    r.Ref("myPlaybook", p.myPlaybook);
    r.Field("maxJuices", p.maxJuices);
    r.Field("maxTrainingSlots", p.maxTrainingSlots);
    r.Field("dailyBonusLeagueModifier", p.dailyBonusLeagueModifier);
    r.Field("maxCredits", p.maxCredits);
    ReadEnum(r, "profileType", p.profileType);
    r.Field("allOwnedJerseySetBundles", p.allOwnedJerseySetBundles);
    r.Field("allOwnedLogoBundles", p.allOwnedLogoBundles);
    r.RefList("allOwnedPlayBundles", p.allOwnedPlayBundles);
  });
}

}  // namespace kx
