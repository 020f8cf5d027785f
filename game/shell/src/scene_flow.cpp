#include "game/shell/scene_flow.h"

#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/shell/intro_manager.h"

namespace kx {
namespace {

void BuildIntro(Engine& engine, const AssetDatabase& db) {
  auto* intro = engine.CreateObject("IntroManager")->AddComponent<IntroManager>();
  auto* timeline = db.Get<TimelineAsset>(kIntroTimelineAsset);
  if (!timeline) LogError(std::string("KX: intro timeline \"") + kIntroTimelineAsset + "\" missing; intro skipped");
  intro->introPlayableDirector.playableAsset = AssetRef<TimelineAsset>(timeline);
}

void BuildAuthentication(Engine& engine, const SceneFlowContent& content) {
  GameObject* root = engine.CreateObject("Persistent Root");
  root->AddComponent<MyDontDestroyOnLoad>();
  for (auto& add : content.persistentManagers) add(engine, *root);
  // The login and loading screen (StartLoading) lands here.
  engine.CreateObject("Authentication (placeholder)");
}

}  // namespace

void MyDontDestroyOnLoad::Awake() { engine().DontDestroyOnLoad(gameObject()); }

void RegisterSceneFlow(Engine& engine, const AssetDatabase& db, SceneFlowContent content) {
  auto shared = std::make_shared<const SceneFlowContent>(std::move(content));
  auto withExtras = [shared](std::string name, std::function<void(Engine&)> own) {
    return [shared, name, own](Engine& e) {
      own(e);
      if (auto it = shared->sceneObjects.find(name); it != shared->sceneObjects.end())
        for (auto& build : it->second) build(e);
    };
  };
  SceneManager& scenes = engine.scenes();
  scenes.SetBuildList({kIntroScene, kAuthenticationScene, kMainMenuScene, kGameScene});
  scenes.Register(kIntroScene, withExtras(kIntroScene, [&db](Engine& e) { BuildIntro(e, db); }));
  scenes.Register(kAuthenticationScene,
                  withExtras(kAuthenticationScene, [shared](Engine& e) { BuildAuthentication(e, *shared); }));
  // Placeholders until the main menu and the match are built here.
  scenes.Register(kMainMenuScene,
                  withExtras(kMainMenuScene, [](Engine& e) { e.CreateObject("Main Menu (placeholder)"); }));
  scenes.Register(kGameScene, withExtras(kGameScene, [](Engine& e) { e.CreateObject("Game (placeholder)"); }));
}

void StartSceneFlow(Engine& engine) { engine.scenes().LoadScene(kIntroBuildIndex); }

void RestartAtLogin(Engine& engine) { engine.scenes().LoadScene(kAuthenticationBuildIndex); }

void RestartAtIntro(Engine& engine) { engine.scenes().LoadScene(kIntroBuildIndex); }

}  // namespace kx
