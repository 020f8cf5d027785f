/*
 * Registers the roster's managers and menu windows as callbacks that the scene flow runs later.
 * The managers become children of the persistent root, and the menu callback builds the roster
 * windows together and links them to the menu. That linking has two stages: the recovery window is
 * connected at once, the training and player info windows in an init step.
 */
#include "apps/kxgame/roster_wiring.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/career/team_manager.h"
#include "game/career/training_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/roster_windows.h"
#include "game/shell/scene_flow.h"
#include "game/shell/shell_ui.h"

namespace kx {

void AddRosterManagers(SceneFlowContent& content, const AssetDatabase& db) {
  // The database is captured by reference and read only when this callback runs, so it must
  // outlive `content`.
  content.persistentManagers.push_back([&db](Engine& engine, GameObject& root) {
    GameObject* team = engine.CreateObject("Team Manager");
    team->transform().SetParent(&root.transform(), false);
    team->AddComponent<TeamManager>();
    GameObject* trainingObject = engine.CreateObject("Training Manager");
    trainingObject->transform().SetParent(&root.transform(), false);
    auto* training = trainingObject->AddComponent<TrainingManager>();
    // The training manager exists even without its settings; it is then merely left unconfigured.
    if (const TrainingSettings* s = db.Get<TrainingSettings>(kTrainingSettingsAsset)) training->Configure(*s);
    else LogError(std::string("KX: no \"") + kTrainingSettingsAsset + "\"; no player can train");
  });
}

void AddRosterMenuWindows(SceneFlowContent& content) {
  content.mainMenuWindows.push_back(
      {"Roster", [](MainMenuWindowContext& c) {
         MainMenuUIManager& menu = c.menu;
         const RosterWindows w = BuildRosterWindows(c.db, c.art, c.windowLayer, nullptr, nullptr);
         menu.recoveryWindow = w.recovery;
         w.recovery->pressPlayButton = [h = Handle<MainMenuUIManager>(&menu)] {
           if (MainMenuUIManager* m = h.Get()) m->OnClickPlayButton();
         };
         // The menu's dialogs are made after its windows; the rows are filled when the menu starts.
         menu.initSteps.push_back([h = Handle<PlayerInfoWindowManager>(w.playerInfo),
                                   t = Handle<TrainPlayerWindow>(w.training), m = Handle<MainMenuUIManager>(&menu)] {
           // The dialog pointers are read from the menu here, not captured when the step is
           // queued, because they would not be set yet at that time.
           if (TrainPlayerWindow* training = t.Get(); training && m) {
             training->confirmation = m->confirmationInputHandler;
             training->textInput = m->textInputWindow;
           }
           // Runs after the training window has its dialogs, and does not depend on that window or
           // the menu still existing.
           if (PlayerInfoWindowManager* info = h.Get()) info->Init();
         });
         return std::function<void()>([h = Handle<GameObject>(w.roster)] { ShellShow(h.Get(), true); });
       }});
}

}  // namespace kx
