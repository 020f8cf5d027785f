#pragma once
// Authored settings of the career components and their registration with the asset database.
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_reader.h"
#include "game/career/level_system.h"

namespace kx {

class AssetDatabase;

/// The experience curve's constants (asset type "LevelSystemSettings"); a curve whose top
/// level the 32-bit experience range cannot hold is a load error.
class LevelSystemSettings : public Asset {
 public:
  LevelCurveSettings curve;
};

/// Name of the authored curve asset the level system reads.
inline constexpr const char* kLevelSystemSettingsAsset = "Level System";

/// Registers the career asset types (the level curve, quests, goals, rewards, quest lists,
/// the shop, the season settings).
void RegisterCareerAssetTypes(AssetDatabase& db);
/// Registers the quest, goal, reward, quest-list and shop types (part of the above).
void RegisterQuestAssetTypes(AssetDatabase& db);
/// The career's content rules: the five quest lists and their quests' types, goals and
/// tier thresholds, the monthly ultimate rewards, the shop's tiles, the currency cycles and
/// the season's teams.
std::vector<AssetError> CheckCareerContent(const AssetDatabase& db);

}  // namespace kx
