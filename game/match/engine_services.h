#pragma once
// The match services backed by the engine: physics queries over player colliders, and the
// engine's seeded random draws.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/match/services.h"

namespace kx {

/// Physics queries of the engine, reporting the players hit (colliders of other objects are
/// left out), and the fixed-step counter.
class EngineMatchPhysics final : public MatchPhysics {
 public:
  explicit EngineMatchPhysics(Engine& engine);
  ~EngineMatchPhysics() override;
  EngineMatchPhysics(const EngineMatchPhysics&) = delete;
  EngineMatchPhysics& operator=(const EngineMatchPhysics&) = delete;

  std::vector<StateManager*> OverlapCircle(Vec2 center, float radius, LayerMask mask) override;
  std::vector<StateManager*> CircleCast(Vec2 origin, float radius, Vec2 dir, float distance,
                                        LayerMask mask) override;
  std::uint64_t StepIndex() const override { return steps_; }

 private:
  Engine* engine_;
  HookId hook_ = 0;
  std::uint64_t steps_ = 0;
};

/// Draws from a seeded engine stream (the match takes its own).
class EngineRandomSource final : public RandomSource {
 public:
  explicit EngineRandomSource(Random& random) : random_(&random) {}
  int Int(int a, int b) override { return random_->Int(a, b); }
  float Float(float a, float b) override { return random_->Float(a, b); }
  Vec2 InsideUnitCircle() override { return random_->InsideUnitCircle(); }

 private:
  Random* random_;
};

}  // namespace kx
