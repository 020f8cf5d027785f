/*
 * Loads the shared icon set and copies its sprite pointers into GlobalSprites. One table drives
 * both steps, so the asset reader and Apply cover the same icons.
 */
#include "game/core/global_sprites.h"

#include "engine/assets/asset_database.h"

namespace kx {

namespace {
using IconRef = AssetRef<SpriteAsset> GlobalSpriteSet::*;
using IconSlot = SpriteAsset* GlobalSprites::*;
struct Icon {
  const char* key;
  IconRef ref;
  IconSlot slot;
};
// A new icon needs a row here as well as a member in both structs; without the row it is neither
// read nor applied. The key is also the name reported when the icon is missing.
constexpr Icon kIcons[] = {
    {"creditSingleHeads", &GlobalSpriteSet::creditSingleHeads, &GlobalSprites::creditSingleHeads},
    {"creditSingleTails", &GlobalSpriteSet::creditSingleTails, &GlobalSprites::creditSingleTails},
    {"creditStackSmall", &GlobalSpriteSet::creditStackSmall, &GlobalSprites::creditStackSmall},
    {"diamonds", &GlobalSpriteSet::diamonds, &GlobalSprites::diamonds},
    {"seasonEXP", &GlobalSpriteSet::seasonEXP, &GlobalSprites::seasonEXP},
    {"recoveryJuice", &GlobalSpriteSet::recoveryJuice, &GlobalSprites::recoveryJuice},
    {"speedJuice", &GlobalSpriteSet::speedJuice, &GlobalSprites::speedJuice},
    {"strengthJuice", &GlobalSpriteSet::strengthJuice, &GlobalSprites::strengthJuice},
};
}  // namespace

void RegisterGlobalSpritesType(AssetDatabase& db) {
  db.Register<GlobalSpriteSet>("GlobalSpriteSet", [](AssetReader& r, GlobalSpriteSet& s) {
    for (const Icon& icon : kIcons)
      if (!r.Ref(icon.key, s.*icon.ref)) r.Fail(icon.key, "missing icon");
  });
}

void GlobalSprites::Apply(const GlobalSpriteSet& set) {
  // Overwrites each listed slot, so applying another set leaves none of the earlier pointers in
  // them.
  for (const Icon& icon : kIcons) this->*icon.slot = (set.*icon.ref).get();
}

}  // namespace kx
