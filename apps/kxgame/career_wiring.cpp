#include "apps/kxgame/career_wiring.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/career/quest_manager.h"
#include "game/shell/scene_flow.h"

namespace kx {

void AddCareerManagers(SceneFlowContent& content, const AssetDatabase& db) {
  content.persistentManagers.push_back([&db](Engine& engine, GameObject& root) {
    GameObject* quests = engine.CreateObject("Quest Managers");
    quests->transform().SetParent(&root.transform(), false);
    // Each joins the session hub's quest managers when it starts.
    BuildQuestManagers(*quests, db, nullptr);
  });
}

}  // namespace kx
