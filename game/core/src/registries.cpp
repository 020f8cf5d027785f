/*
 * Looks up entries in the game's tables with bounds checks, and tells the asset database how to
 * fill those tables. RegisterRegistryTypes pairs each type name with a reader callback, and the
 * callbacks store the asset's fields in the members that the lookups here use. A bad index has no
 * single outcome: some lookups log it and return an empty result, the upgrade cost becomes 0
 * without a log, and the ultimate reward falls back on the first entry.
 */
#include "game/core/registries.h"

#include <fmt/format.h>

#include "game/core/asset_enums.h"

namespace kx {

namespace {
// The sign is tested before the cast, so the unsigned comparison sees non-negative indexes only.
// With 3 entries, 0 to 2 are inside while -1 and 3 are outside; an empty table has no valid index.
bool Outside(int32_t index, size_t size) { return index < 0 || static_cast<size_t>(index) >= size; }
}  // namespace

std::string StringDatabase::GetItemFromIndex(int32_t index) const {
  if (Outside(index, allItems.size())) {
    LogError(kBundleIndexError);
    return std::string();
  }
  return allItems[static_cast<size_t>(index)];
}

SpriteAsset* SpriteBundle::GetItemFromIndex(int32_t index) const {
  if (Outside(index, allItems.size())) {
    LogError(kBundleIndexError);
    return nullptr;
  }
  return allItems[static_cast<size_t>(index)].get();
}

Team* TeamsDatabase::GetTeam(int32_t weekNum) const {
  if (Outside(weekNum, teamsList.size())) {
    LogError(fmt::format("KX: No team at index {} of {}", weekNum, name()));
    return nullptr;
  }
  return teamsList[static_cast<size_t>(weekNum)].get();
}

CurrencyReward CurrencyRewardTable::GetReward(int32_t index) const {
  if (Outside(index, rewards.size())) {
    LogError(fmt::format("KX: No reward at index {} of {}", index, name()));
    return CurrencyReward{};
  }
  return rewards[static_cast<size_t>(index)];
}

// An index outside the table costs 0 and is not logged, so callers cannot tell it from a stored 0.
int32_t PlayerUpgradeCostDatabase::GetUpgradeCost(int32_t index) const {
  return Outside(index, values.size()) ? 0 : values[static_cast<size_t>(index)];
}

SpriteAsset* LeagueImageDatabase::GetLeagueImage(League l) const {
  SpriteAsset* found = nullptr;
  // The scan does not stop at a match: if two entries name the same league, the later one wins.
  // Null means that no entry matched or that the matching one has no sprite.
  for (const LeagueInfo& info : leagueDB)
    if (info.league == l) found = info.sprite.get();
  return found;
}

Asset* UltimateRewardsDB::GetReward(int32_t index) const {
  if (monthlyUltimateRewards.empty()) return nullptr;
  // The range test has to come first, since the second test indexes the list. With 3 rewards,
  // index 5, index -1 and an index whose slot is empty all give entry 0.
  if (Outside(index, monthlyUltimateRewards.size()) || !monthlyUltimateRewards[static_cast<size_t>(index)])
    return monthlyUltimateRewards.front().get();
  return monthlyUltimateRewards[static_cast<size_t>(index)].get();
}

namespace {
template <class R>
void RegisterRegistry(AssetDatabase& db, const char* type) {
  // Works for any R with an `allItems` list of asset references.
  db.Register<R>(type, [](AssetReader& r, R& reg) { r.RefList("allItems", reg.allItems); });
}

template <class T>
void RegisterRewardTable(AssetDatabase& db, const char* type) {
  db.Register<T>(type, [](AssetReader& r, T& t) {
    r.List("rewards", t.rewards, [](AssetReader& e, CurrencyReward& reward) {
      ReadEnum(e, "currencyType", reward.currencyType);
      e.Field("amount", reward.amount);
    });
  });
}
}  // namespace

void RegisterRegistryTypes(AssetDatabase& db) {
  RegisterRegistry<JerseySetResourceManager>(db, "JerseySetResourceManager");
  RegisterRegistry<SpriteSetResourceManager>(db, "SpriteSetResourceManager");
  RegisterRegistry<PlayResourceManager>(db, "PlayResourceManager");
  RegisterRegistry<PlaybookResourceManager>(db, "PlaybookResourceManager");
  // Entries here are plain strings, so they are read with Field; the tables that point at other
  // assets use RefList.
  db.Register<StringDatabase>("StringDatabase",
                              [](AssetReader& r, StringDatabase& b) { r.Field("allItems", b.allItems); });
  db.Register<SpriteBundle>("SpriteBundle", [](AssetReader& r, SpriteBundle& b) {
    r.Field("Notes", b.Notes);
    r.RefList("allItems", b.allItems);
  });
  db.Register<TeamsDatabase>("TeamsDatabase",
                             [](AssetReader& r, TeamsDatabase& t) { r.RefList("teamsList", t.teamsList); });
  RegisterRewardTable<DailyRewardsDatabase>(db, "DailyRewardsDatabase");
  RegisterRewardTable<RewardedAdDatabase>(db, "RewardedAdDatabase");
  db.Register<PlayerUpgradeCostDatabase>(
      "PlayerUpgradeCostDatabase", [](AssetReader& r, PlayerUpgradeCostDatabase& t) { r.Field("values", t.values); });
  db.Register<LeagueImageDatabase>("LeagueImageDatabase", [](AssetReader& r, LeagueImageDatabase& t) {
    r.List("leagueDB", t.leagueDB, [](AssetReader& e, LeagueInfo& info) {
      ReadEnum(e, "league", info.league);
      e.Ref("sprite", info.sprite);
    });
  });
  db.Register<UltimateRewardsDB>("UltimateRewardsDB", [](AssetReader& r, UltimateRewardsDB& t) {
    r.RefList("monthlyUltimateRewards", t.monthlyUltimateRewards);
  });
}

}  // namespace kx
