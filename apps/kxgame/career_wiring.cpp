/*
 * Queues three callbacks on the scene flow's persistent managers. When run, each creates an
 * object, parents it to the persistent root it is given and adds components set up from the asset
 * database. The callbacks hold the database by reference, so it must outlive the scene flow that
 * runs them.
 */
#include "apps/kxgame/career_wiring.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "game/career/quest_manager.h"
#include "game/career/season_manager.h"
#include "game/device/ad_network_controller.h"
#include "game/device/local_ad_provider.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {

// Gives null both for an absent image and for a file that cannot be read; only the second case is
// logged.
SpritePtr Picture(const AssetDatabase& db, const ImageAsset* image) {
  if (!image) return nullptr;
  std::string error;
  TexturePtr t = LoadSharedTexture(db.root() / image->file_path, &error);
  if (!t) LogWarning("KX/AdNet: picture '" + image->name() + "' could not be read: " + error);
  return t ? Sprite::FromTexture(t) : nullptr;
}

}  // namespace

void AddCareerManagers(SceneFlowContent& content, const AssetDatabase& db) {
  content.persistentManagers.push_back([&db](Engine& engine, GameObject& root) {
    GameObject* quests = engine.CreateObject("Quest Managers");
    quests->transform().SetParent(&root.transform(), false);
    // Each joins the session hub's quest managers when it starts.
    BuildQuestManagers(*quests, db, nullptr);
  });
  content.persistentManagers.push_back([&db](Engine& engine, GameObject& root) {
    GameObject* seasonObject = engine.CreateObject("Season Manager");
    seasonObject->transform().SetParent(&root.transform(), false);
    auto* season = seasonObject->AddComponent<SeasonManager>();
    // Without the asset the component still exists, but Configure is not called on it.
    if (const SeasonSettings* s = db.Get<SeasonSettings>(kSeasonSettingsAsset)) season->Configure(*s);
    else LogError(std::string("KX: no \"") + kSeasonSettingsAsset + "\"; season mode has no teams");
  });
  content.persistentManagers.push_back([&db](Engine& engine, GameObject& root) {
    GameObject* ads = engine.CreateObject("Ad Network Controller");
    ads->transform().SetParent(&root.transform(), false);
    auto* controller = ads->AddComponent<AdNetworkController>();
    if (const AdSettings* s = db.Get<AdSettings>(kAdSettingsAsset)) controller->settings = *s;
    else LogWarning(std::string("KX/AdNet: no \"") + kAdSettingsAsset + "\"; the defaults are used");
    // Reads the controller's own copy, not the asset, so the provider gets the same values when
    // the asset is missing and the defaults stand.
    const AdSettings& s = controller->settings;
    controller->ownedProvider = std::make_unique<LocalAdProvider>(
        engine, s, LocalAdArt{Picture(db, s.panelImage.get()), Picture(db, s.closeImage.get())});
    // A borrowed pointer to the object ownedProvider holds; replacing one means setting the other
    // again.
    controller->provider = controller->ownedProvider.get();
  });
}

}  // namespace kx
