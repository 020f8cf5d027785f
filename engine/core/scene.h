#pragma once
// Scenes: named builder functions, a build list, and loads applied at the end of the frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

class Engine;

/// Creates a scene's objects and wires their components. Awake/OnEnable of everything it creates
/// run after it returns (parents before children), Start in the next frame.
using SceneBuilder = std::function<void(Engine&)>;

/// A background scene load. Progress rises to 0.9 and stays there until activation is allowed;
/// the scene is then built at the end of a frame and progress becomes 1.
class SceneLoadOperation {
 public:
  /// 0 when requested, 0.9 once loaded, 1 once the scene is active.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation() const { return allowActivation_; }
  /// Lets the loaded scene replace the current one at the end of the frame.
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  const std::string& sceneName() const { return scene_; }

 private:
  friend class SceneManager;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  /// Registers (or replaces) the builder of scene `name`.
  void Register(std::string name, SceneBuilder builder);
  bool IsRegistered(std::string_view name) const;
  /// The build list: scene names by build index.
  void SetBuildList(std::vector<std::string> names);
  const std::vector<std::string>& buildList() const { return buildList_; }
  /// Build index of `name`, or -1.
  int BuildIndexOf(std::string_view name) const;

  /// Replaces the current scene with `name` at the end of this frame. A later request in the same
  /// frame wins; background loads still pending are dropped (they never finish). Unknown scenes
  /// are refused with a logged error (returns false).
  bool LoadScene(std::string_view name);
  /// Same, by build index.
  bool LoadScene(int buildIndex);
  /// Background load; null (logged) for an unknown scene.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

  /// Name of the scene built last ("" before the first load).
  const std::string& activeSceneName() const { return active_; }
  /// Build index of the active scene, or -1.
  int activeSceneIndex() const { return BuildIndexOf(active_); }
  /// Scenes activated so far.
  std::int64_t loadCount() const { return loads_; }
  /// True when a load is waiting for the end of the frame (or for activation).
  bool loadPending() const { return pending_.has_value() || !async_.empty(); }

  /// Calls `fn(sceneName)` after every scene is built and awake (start-up work that must run
  /// once the first scene is there, for instance). Returns an id for RemoveLoadedListener.
  std::uint64_t AddLoadedListener(std::function<void(const std::string&)> fn);
  bool RemoveLoadedListener(std::uint64_t id);

  /// Called by the engine at the end of every frame: applies the pending load.
  void ProcessLoads();

 private:
  std::optional<std::string> NameOf(int buildIndex) const;
  void Activate(const std::string& name);

  Engine& engine_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::vector<std::string> buildList_;
  std::optional<std::string> pending_;
  std::vector<std::shared_ptr<SceneLoadOperation>> async_;
  std::string active_;
  std::int64_t loads_ = 0;
  std::vector<std::pair<std::uint64_t, std::function<void(const std::string&)>>> listeners_;
  std::uint64_t nextListener_ = 1;
};

}  // namespace kx
