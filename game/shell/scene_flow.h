#pragma once
// The chain of scenes: the intro (build index 0), "Authentication" (1), "Main Menu" and "Game".
// Every load replaces the current scene; only persistent objects survive.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/singleton.h"

namespace kx {

class AssetDatabase;

inline constexpr const char* kIntroScene = "intro";  // never loaded by name
inline constexpr const char* kAuthenticationScene = "Authentication";
inline constexpr const char* kMainMenuScene = "Main Menu";
inline constexpr const char* kGameScene = "Game";
inline constexpr int kIntroBuildIndex = 0;
inline constexpr int kAuthenticationBuildIndex = 1;
/// Asset name of the intro's timeline.
inline constexpr const char* kIntroTimelineAsset = "Intro Timeline";

/// What the scenes hold beyond their own objects; filled by the subsystems that own them.
struct SceneFlowContent {
  /// Adds the long-lived managers under the persistent root of "Authentication". A reloaded
  /// copy of the root removes itself whole, so the running managers keep their state.
  std::vector<std::function<void(Engine&, GameObject& root)>> persistentManagers;
  /// Further objects of a scene, by scene name, built after the scene's own objects.
  std::map<std::string, std::vector<SceneBuilder>> sceneObjects;
};

/// Registers the four scenes and the build list. `db` must outlive the engine's scenes.
void RegisterSceneFlow(Engine& engine, const AssetDatabase& db, SceneFlowContent content = {});
/// Loads the intro (build index 0) at the end of the current frame.
void StartSceneFlow(Engine& engine);

/// Restart at the login: after logout or a failed profile fetch (build index 1).
void RestartAtLogin(Engine& engine);
/// Restart at the intro: after a failed registration or a failed opponent download (index 0).
void RestartAtIntro(Engine& engine);

/// The root object that survives every scene load. The first live root wins; a later copy
/// destroys its object with everything under it.
class MyDontDestroyOnLoad : public Singleton<MyDontDestroyOnLoad, SingletonPolicy::KeepFirst> {
 protected:
  void Awake() override;
};

}  // namespace kx
