#include "apps/kxgame/asset_types.h"

#include "engine/anim/anim_assets.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_assets.h"
#include "game/backend/backend_settings.h"
#include "game/career/career_assets.h"
#include "game/core/content_check.h"
#include "game/core/player_profile.h"
#include "game/device/device_assets.h"
#include "game/device/ad_network_controller.h"
#include "game/match/state_library.h"
#include "game/palette/palette_swapper.h"
#include "game/present/audio_manager.h"
#include "game/present/particle_effect.h"
#include "game/present/overlay_scene.h"
#include "game/realtime/realtime_windows.h"
#include "game/realtime/settings.h"
#include "game/shell/timeline.h"

namespace kx {

void RegisterGameAssetTypes(AssetDatabase& db) {
  RegisterShellAssetTypes(db);
  RegisterCoreAssetTypes(db);  // content model, registries, bundles, tables
  RegisterPlayerProfileType(db);
  RegisterPlayerStateTypes(db);
  RegisterPaletteTypes(db);  // the swap-shader holder
  RegisterCareerAssetTypes(db);
  RegisterAdAssetTypes(db);  // the ads settings
  RegisterAnimAssets(db);
  RegisterAudioAssets(db);
  RegisterAudioManagerAssets(db);  // the audio manager's clips
  RegisterEffectAssets(db);        // the effects manager's weather, reward and power-up effects
  RegisterOverlayAssetTypes(db);   // the match's cut-scenes
  realtime::RegisterRealtimeAssetTypes(db);
  realtime::RegisterRealtimeWindowTypes(db);
  RegisterDeviceAssetTypes(db);   // push (and review) settings
  RegisterBackendAssetTypes(db);  // the backend client's settings
}

}  // namespace kx
