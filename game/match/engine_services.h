#pragma once
// The match services backed by the engine: physics queries over player colliders, and the
// engine's seeded random draws.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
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
  std::vector<StateManager*> CircleCast(Vec2 origin, float radius, Vec2 dir, float distance, LayerMask mask) override;
  std::uint64_t StepIndex() const override { return steps_; }

 private:
  Engine* engine_;
  HookId hook_ = 0;
  std::uint64_t steps_ = 0;
};

/// The engine's virtual controls (keys, pad and on-screen buttons mapped onto "Action",
/// "PassB", ...) and the in-match display's on-screen stick.
class EngineMatchInput final : public MatchInput {
 public:
  EngineMatchInput(const Input& input, const VirtualJoystick& stick) : input_(&input), stick_(&stick) {}
  bool VirtualButtonDown(std::string_view name) const override { return input_->GetButtonDown(name); }
  bool ButtonDown(std::string_view name) const override { return input_->GetButtonDown(name); }
  float Axis(std::string_view name) const override { return input_->GetAxis(name); }
  Vec2 Stick() const override { return {stick_->Horizontal(), stick_->Vertical()}; }

 private:
  const Input* input_;
  const VirtualJoystick* stick_;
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
