/*
 * Registers the push settings and review panel style asset types in one call.
 */
#include "game/device/device_assets.h"

#include "game/device/panel_review_provider.h"
#include "game/device/push_manager.h"

namespace kx {

void RegisterDeviceAssetTypes(AssetDatabase& db) {
  RegisterPushSettingsType(db);
  RegisterReviewPanelStyleType(db);
}

}  // namespace kx
