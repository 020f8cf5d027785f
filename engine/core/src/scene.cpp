/*
 * Switches scenes by running registered builders. Load calls only check the name and record a
 * request; ProcessLoads later carries out at most one, a direct load ahead of the background
 * queue. Activate then has the old objects destroyed, builds the new scene and tells the
 * listeners, in that order. Because of the delay, a load requested by running game code does not
 * destroy objects under it.
 */
#include "engine/core/scene.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {

void SceneManager::Register(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void SceneManager::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> SceneManager::NameOf(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    LogError("KX: no scene at build index " + std::to_string(buildIndex));
    return std::nullopt;
  }
  return buildList_[static_cast<std::size_t>(buildIndex)];
}

bool SceneManager::LoadScene(std::string_view name) {
  if (!IsRegistered(name)) {
    LogError("KX: unknown scene \"" + std::string(name) + "\"");
    return false;
  }
  // A second direct request before ProcessLoads replaces the first.
  pending_ = std::string(name);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  auto name = NameOf(buildIndex);
  // A bad index has been logged by NameOf and ends here as false.
  return name && LoadScene(*name);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  if (!IsRegistered(name)) {
    LogError("KX: unknown scene \"" + std::string(name) + "\"");
    return nullptr;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene_ = std::string(name);
  async_.push_back(op);
  return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto name = NameOf(buildIndex);
  return name ? LoadSceneAsync(*name) : nullptr;
}

void SceneManager::ProcessLoads() {
  // Builders are instant, so a background load is "loaded" at the first end of frame.
  for (auto& op : async_)
    if (op->progress_ < 0.9f) op->progress_ = 0.9f;
  if (pending_) {
    std::string name = std::move(*pending_);
    // Emptied before Activate, so a LoadScene call from the builder or a listener stays queued for
    // the next ProcessLoads.
    pending_.reset();
    // A direct load supersedes background loads still waiting: left queued, one held back by
    // a screen that is now gone would block every later background load.
    if (!async_.empty()) LogInfo("KX: background scene load dropped for \"" + name + "\"");
    async_.clear();
    Activate(name);
    return;
  }
  // Only the front is considered: an operation that withholds activation also holds back those
  // queued after it.
  if (!async_.empty() && async_.front()->allowActivation_) {
    auto op = async_.front();
    async_.erase(async_.begin());
    Activate(op->scene_);
    // Set after Activate, so a caller that sees completion finds the listeners already run.
    op->progress_ = 1.0f;
    op->done_ = true;
  }
}

void SceneManager::Activate(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    LogError("KX: unknown scene \"" + name + "\"");
    return;
  }
  SceneBuilder builder = it->second;  // a builder may re-register scenes
  engine_.DestroyAllExcept(true);
  active_ = name;
  ++loads_;
  {
    // The inner scope ends the batch before the listeners run, also when the builder throws a
    // std::exception, which leaves the scene active with what it had built.
    Engine::AwakeBatch batch(engine_);
    try {
      builder(engine_);
    } catch (const std::exception& e) {
      LogError("KX: scene \"" + name + "\" failed to build: " + e.what());
    }
  }
  LogInfo("KX: scene loaded: " + name);
  auto listeners = listeners_;  // a listener may add or remove listeners
  for (auto& [id, fn] : listeners) {
    try {
      fn(name);
    } catch (const std::exception& e) {
      LogError("KX: scene-loaded listener failed: " + std::string(e.what()));
    }
  }
}

std::uint64_t SceneManager::AddLoadedListener(std::function<void(const std::string&)> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  // The stored id is the value before the increment, so the returned id matches it.
  return nextListener_++;
}

bool SceneManager::RemoveLoadedListener(std::uint64_t id) {
  return std::erase_if(listeners_, [&](auto& l) { return l.first == id; }) > 0;
}

}  // namespace kx
