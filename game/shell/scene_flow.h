#pragma once
// The chain of scenes: the intro (build index 0), "Authentication" (1), "Main Menu" and "Game".
// Every load replaces the current scene; only persistent objects survive. "Authentication"
// holds the persistent root and the login screen, "Main Menu" the menu, "Game" the match.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/singleton.h"
#include "game/core/session_manager.h"
#include "game/shell/main_menu.h"

namespace kx {

class AppStorage;
class AssetDatabase;
struct MatchResult;

inline constexpr const char* kIntroScene = "intro";  // never loaded by name
inline constexpr const char* kAuthenticationScene = "Authentication";
// kMainMenuScene ("Main Menu") and kGameScene ("Game") come with the session hub.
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
  /// Windows opened by the main menu's buttons (see main_menu.h).
  std::vector<MainMenuWindow> mainMenuWindows;
  /// The volumes and what logout erases; may be null.
  AppStorage* storage = nullptr;
  /// Leaves out the authored waits (the intro's length, the loading bar's shortest time).
  bool skipAuthoredWaits = false;
  /// Builds the match of "Game" from the session (a drawn view, say); false when it cannot
  /// start. Empty: the match plays without a view.
  std::function<bool(Engine&)> buildMatch;
  /// Without `buildMatch`: the autopilot plays the local team and leaves the box score.
  bool autopilot = false;
  /// Without `buildMatch`: called at game over (the box score and rewards are known).
  std::function<void(const MatchResult&)> onGameOver;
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
