/*
 * Registers a builder for each of the four scenes and moves between them by loading. A builder
 * runs the scene's own code first, then the extra builders that the content lists under that
 * scene's name. The content lives in one shared read-only copy kept alive by the closures, whereas
 * the asset database is held by reference and must outlive them. RegisterSceneFlow has to run
 * before StartSceneFlow or a restart.
 */
#include "game/shell/scene_flow.h"

#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/shell/game_scene.h"
#include "game/shell/intro_manager.h"
#include "game/shell/login_screen.h"
#include "game/shell/main_menu_screen.h"

namespace kx {
namespace {

void BuildIntro(Engine& engine, const AssetDatabase& db, const SceneFlowContent& content) {
  auto* intro = engine.CreateObject("IntroManager")->AddComponent<IntroManager>();
  auto* timeline = db.Get<TimelineAsset>(kIntroTimelineAsset);
  if (!timeline) LogError(std::string("KX: intro timeline \"") + kIntroTimelineAsset + "\" missing; intro skipped");
  if (!content.skipAuthoredWaits) intro->introPlayableDirector.playableAsset = AssetRef<TimelineAsset>(timeline);
}

void BuildAuthentication(Engine& engine, const AssetDatabase& db, const SceneFlowContent& content) {
  GameObject* root = engine.CreateObject("Persistent Root");
  // Keeps the root across scene loads, and with it the managers added to it below.
  root->AddComponent<MyDontDestroyOnLoad>();
  for (auto& add : content.persistentManagers) add(engine, *root);
  BuildLoginScreen(engine, db, content.skipAuthoredWaits ? 0.f : -1.f);
}

void BuildGame(Engine& engine, const AssetDatabase& db, const SceneFlowContent& content) {
  // A supplied buildMatch replaces the headless game entirely; autopilot and onGameOver are then
  // not used here.
  const bool started = content.buildMatch
                           ? content.buildMatch(engine)
                           : BuildHeadlessGameScene(engine, db, Input::Main(), content.autopilot, content.onGameOver);
  // A match that cannot start drops back to the menu instead of leaving an empty scene.
  if (!started) engine.scenes().LoadScene(kMainMenuScene);
}

}  // namespace

void MyDontDestroyOnLoad::Awake() { engine().DontDestroyOnLoad(gameObject()); }

void RegisterSceneFlow(Engine& engine, const AssetDatabase& db, SceneFlowContent content) {
  auto shared = std::make_shared<const SceneFlowContent>(std::move(content));
  auto withExtras = [shared](std::string name, std::function<void(Engine&)> own) {
    // The returned builder runs after this call has ended, so name and own are captured by value;
    // references to them would dangle.
    return [shared, name, own](Engine& e) {
      own(e);
      if (auto it = shared->sceneObjects.find(name); it != shared->sceneObjects.end())
        for (auto& build : it->second) build(e);
    };
  };
  SceneManager& scenes = engine.scenes();
  // The order of this list gives the scenes their build indexes, so the index constants used by
  // StartSceneFlow and the two restarts must agree with it.
  scenes.SetBuildList({kIntroScene, kAuthenticationScene, kMainMenuScene, kGameScene});
  scenes.Register(kIntroScene, withExtras(kIntroScene, [&db, shared](Engine& e) { BuildIntro(e, db, *shared); }));
  scenes.Register(kAuthenticationScene,
                  withExtras(kAuthenticationScene, [&db, shared](Engine& e) { BuildAuthentication(e, db, *shared); }));
  scenes.Register(kMainMenuScene, withExtras(kMainMenuScene, [&db, shared](Engine& e) {
                    BuildMainMenuScene(e, {.db = &db, .storage = shared->storage, .windows = &shared->mainMenuWindows});
                  }));
  scenes.Register(kGameScene, withExtras(kGameScene, [&db, shared](Engine& e) { BuildGame(e, db, *shared); }));
}

void StartSceneFlow(Engine& engine) { engine.scenes().LoadScene(kIntroBuildIndex); }

void RestartAtLogin(Engine& engine) { engine.scenes().LoadScene(kAuthenticationBuildIndex); }

void RestartAtIntro(Engine& engine) { engine.scenes().LoadScene(kIntroBuildIndex); }

}  // namespace kx
