/*
 * Answers the match's circle queries through the engine's 2D physics and counts physics steps with
 * a hook. Both queries keep only the colliders that StateManager::Of resolves to a player.
 */
#include "game/match/engine_services.h"

#include "engine/physics/physics.h"
#include "game/match/state_manager.h"

namespace kx {

EngineMatchPhysics::EngineMatchPhysics(Engine& engine) : engine_(&engine) {
  Physics2D::Of(engine);
  // Counted before the step's trigger calls, so a contact knows the step it belongs to.
  hook_ = engine.AddHook(
      FramePhase::Physics, [this] { ++steps_; }, -1000);
}

// The hook captures this, so it must not outlive the object.
EngineMatchPhysics::~EngineMatchPhysics() { engine_->RemoveHook(hook_); }

// Duplicates are not removed: a player found through two colliders is listed twice.
std::vector<StateManager*> EngineMatchPhysics::OverlapCircle(Vec2 center, float radius, LayerMask mask) {
  std::vector<StateManager*> out;
  for (Collider2D* c : Physics2D::Of(*engine_).OverlapCircleAll(center, radius, mask))
    if (StateManager* p = StateManager::Of(*c)) out.push_back(p);
  return out;
}

std::vector<StateManager*> EngineMatchPhysics::CircleCast(Vec2 origin, float radius, Vec2 dir, float distance, LayerMask mask) {
  std::vector<StateManager*> out;
  for (const RaycastHit2D& h : Physics2D::Of(*engine_).CircleCastAll(origin, radius, dir, distance, mask))
    if (StateManager* p = StateManager::Of(*h.collider)) out.push_back(p);
  return out;
}

}  // namespace kx
