#pragma once
// The currency and item icons the reward, shop and recovery windows show.
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/singleton.h"
#include "game/core/content.h"

namespace kx {

class AssetDatabase;

/// The authored icons (asset type "GlobalSpriteSet").
class GlobalSpriteSet : public Asset {
 public:
  AssetRef<SpriteAsset> creditSingleHeads, creditSingleTails, creditStackSmall, diamonds, seasonEXP, recoveryJuice,
      speedJuice, strengthJuice;
};
inline constexpr std::string_view kGlobalSpritesName = "Global Sprites";
void RegisterGlobalSpritesType(AssetDatabase& db);

/// Single instance: the first live copy is `instance()`; a later copy removes its object.
class GlobalSprites : public Singleton<GlobalSprites, SingletonPolicy::KeepFirst> {
 public:
  SpriteAsset* creditSingleHeads = nullptr;
  SpriteAsset* creditSingleTails = nullptr;
  SpriteAsset* creditStackSmall = nullptr;
  SpriteAsset* diamonds = nullptr;
  SpriteAsset* seasonEXP = nullptr;
  SpriteAsset* recoveryJuice = nullptr;
  SpriteAsset* speedJuice = nullptr;
  SpriteAsset* strengthJuice = nullptr;

  /// Takes every icon of `set`.
  void Apply(const GlobalSpriteSet& set);
};

}  // namespace kx
