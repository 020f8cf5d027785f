#pragma once
// Authored settings of the career components and their registration with the asset database.
#include "engine/assets/asset.h"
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

/// Registers the career asset types.
void RegisterCareerAssetTypes(AssetDatabase& db);

}  // namespace kx
