#include "apps/kxgame/asset_types.h"

#include "engine/anim/anim_assets.h"
#include "engine/assets/asset_database.h"
#include "game/career/career_assets.h"
#include "game/core/content.h"
#include "game/core/registries.h"
#include "game/shell/timeline.h"

namespace kx {

void RegisterGameAssetTypes(AssetDatabase& db) {
  RegisterShellAssetTypes(db);
  RegisterContentTypes(db);
  RegisterRegistryTypes(db);
  RegisterCareerAssetTypes(db);
  RegisterAnimAssets(db);
}

}  // namespace kx
