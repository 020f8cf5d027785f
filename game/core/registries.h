#pragma once
// Content registries (asset name -> asset), bundles (what an owned good grants) and small
// authored tables. Their lists are authored data; code only builds the lookup maps once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/content.h"
#include "game/core/enums.h"

namespace kx {

/// Asset names of the three registries the session hub loads when it wakes.
inline constexpr std::string_view kJerseySetRegistryName = "All Jersey Set Resource Manager";
inline constexpr std::string_view kLogoRegistryName = "All Logo Set Resource Manager";
inline constexpr std::string_view kPlayRegistryName = "All Plays Resource Manager";

/// A registry: an authored list and a map by asset name built from it by Init.
template <class T, bool kLogDuplicates>
class ResourceManager : public Asset {
 public:
  std::vector<AssetRef<T>> allItems;
  std::map<std::string, T*, std::less<>> itemDict;

  /// Adds each item of allItems under its name unless the name is already there (first kept).
  void Init() {
    for (const AssetRef<T>& item : allItems) {
      if (!item) continue;
      if (!itemDict.emplace(item->name(), item.get()).second && kLogDuplicates)
        LogWarning("Duplicate item found creating dictionary for " + name());
    }
  }
  /// The item named exactly `targetID`; null for an empty name or one not in the map.
  T* GetItem(std::string_view targetID) const {
    if (targetID.empty()) return nullptr;
    auto it = itemDict.find(targetID);
    return it == itemDict.end() ? nullptr : it->second;
  }
  /// A new copy of GetItem(targetID) that carries the same asset name; null when none.
  std::unique_ptr<T> GetItemNewInstance(std::string_view targetID) const {
    T* item = GetItem(targetID);
    return item ? std::make_unique<T>(*item) : nullptr;
  }
  const std::vector<AssetRef<T>>& GetAllItems() const { return allItems; }
};

class JerseySetResourceManager : public ResourceManager<JerseySet, true> {};
/// Logos are sprites, keyed by the sprite's name.
class SpriteSetResourceManager : public ResourceManager<SpriteAsset, true> {};
class PlayResourceManager : public ResourceManager<Play, false> {};
/// Declared for playbooks; nothing loads it at start-up.
class PlaybookResourceManager : public ResourceManager<Playbook, true> {};

/// The error both bundles log for an index outside their list.
inline constexpr std::string_view kBundleIndexError = "KX: Index out of range on String DB...";

/// Jersey bundle: asset names of the jersey sets one owned good grants.
class StringDatabase : public Asset {
 public:
  std::vector<std::string> allItems;
  /// The name at `index`; outside the list logs the error and yields "".
  std::string GetItemFromIndex(int32_t index) const;
  const std::vector<std::string>& GetAllItems() const { return allItems; }
  int32_t GetItemCount() const { return static_cast<int32_t>(allItems.size()); }
};

/// Logo bundle.
class SpriteBundle : public Asset {
 public:
  std::string Notes;  ///< the designer's note
  std::vector<AssetRef<SpriteAsset>> allItems;
  /// The sprite at `index`; outside the list logs the error and yields null.
  SpriteAsset* GetItemFromIndex(int32_t index) const;
  const std::vector<AssetRef<SpriteAsset>>& GetAllItems() const { return allItems; }
  int32_t GetItemCount() const { return static_cast<int32_t>(allItems.size()); }
};

/// Prebuilt quick-play opponents and the season schedule.
class TeamsDatabase : public Asset {
 public:
  std::vector<AssetRef<Team>> teamsList;
  const std::vector<AssetRef<Team>>& GetTeamsList() const { return teamsList; }
  int32_t GetTeamsCount() const { return static_cast<int32_t>(teamsList.size()); }
  /// The team at `weekNum`; null outside the list.
  Team* GetTeam(int32_t weekNum) const;
};

/// One step of the daily-gift or rewarded-ad cycle.
struct CurrencyReward {
  CurrencyType currencyType = CurrencyType::Credits;
  int32_t amount = 0;
  bool operator==(const CurrencyReward&) const = default;
};
using DailyReward = CurrencyReward;
using RewardedAdReward = CurrencyReward;

/// A cycle of currency rewards (the daily gift, the hourly rewarded ad).
class CurrencyRewardTable : public Asset {
 public:
  std::vector<CurrencyReward> rewards;
  int32_t rewardsCount() const { return static_cast<int32_t>(rewards.size()); }
  /// The record at `index`; outside the table an empty (0 credits) record and an error line.
  CurrencyReward GetReward(int32_t index) const;
};
class DailyRewardsDatabase : public CurrencyRewardTable {};
class RewardedAdDatabase : public CurrencyRewardTable {};

/// Credit cost of training a player, indexed by the player's current level.
class PlayerUpgradeCostDatabase : public Asset {
 public:
  std::vector<int32_t> values;
  /// values[index], or 0 when index is negative or not below the length.
  int32_t GetUpgradeCost(int32_t index) const;
  /// The length minus 1 (-1 for an empty table).
  int32_t GetMaxUpgradeLevel() const { return static_cast<int32_t>(values.size()) - 1; }
};

struct LeagueInfo {
  League league = League::Biddy;
  AssetRef<SpriteAsset> sprite;
};

/// The picture of each league.
class LeagueImageDatabase : public Asset {
 public:
  std::vector<LeagueInfo> leagueDB;
  /// The sprite of the last entry for `l`; null when none.
  SpriteAsset* GetLeagueImage(League l) const;
};

/// The top reward of the gold monthly track, one quest asset per month, January first.
class UltimateRewardsDB : public Asset {
 public:
  std::vector<AssetRef<Asset>> monthlyUltimateRewards;  ///< quest assets (type "Quest")
  /// The quest at `index`; entry 0 when index is outside the array or that entry is empty.
  Asset* GetReward(int32_t index) const;
};

/// Registers the loaders of the registries, bundles and tables with `db`.
void RegisterRegistryTypes(AssetDatabase& db);

/// The registry of type T named `name` from `db`, with its map built (Init); null when missing.
template <class T>
T* LoadRegistry(const AssetDatabase& db, std::string_view name) {
  T* r = db.Get<T>(name);
  if (r && r->itemDict.empty()) r->Init();
  return r;
}

}  // namespace kx
