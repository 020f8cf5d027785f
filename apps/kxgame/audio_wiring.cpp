/*
 * Builds the sound and effects managers on one object, either as a step of the scene flow or at
 * once on an object of its own.
 */
#include "apps/kxgame/audio_wiring.h"

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/present/audio_manager.h"
#include "game/present/particle_effect.h"
#include "game/shell/scene_flow.h"

namespace kx {

void BuildAudioAndEffects(GameObject& root, const AssetDatabase& db, Preferences* preferences) {
  std::string error;
  // The two builds are independent: without sound the effects are still tried.
  if (!BuildAudioManager(root, db, preferences, &error)) LogError("KX: no sound: " + error);
  if (!BuildFXManager(root, db, &error)) LogError("KX: no effects: " + error);
}

void AddAudioManagers(SceneFlowContent& content, const AssetDatabase& db, Preferences* preferences) {
  // The step runs later and holds `db` by reference, so the database and the preferences must
  // still exist then.
  content.persistentManagers.push_back(
      [&db, preferences](Engine&, GameObject& root) { BuildAudioAndEffects(root, db, preferences); });
}

void CreateAudioManagers(Engine& engine, const AssetDatabase& db, Preferences* preferences) {
  GameObject* root = engine.CreateObject("Audio And Effects");
  engine.DontDestroyOnLoad(root);
  BuildAudioAndEffects(*root, db, preferences);
}

}  // namespace kx
