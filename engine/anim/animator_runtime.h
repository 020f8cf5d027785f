#pragma once
// The state machine behind an Animator: parameter values, the current state and its time,
// and the transitions of its controller. Knows nothing of objects; the Animator component
// drives it once per frame and shows its current sprite.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/render/sprite.h"

namespace kx {

class AnimatorRuntime {
 public:
  /// Uses `controller` (null: none): parameters take their defaults, the default state starts.
  void SetController(const AnimatorController* controller);
  const AnimatorController* Controller() const { return controller_; }

  // Parameters. Setting or reading a name the controller lacks logs a warning once and does
  // nothing (reads give false / 0).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  /// Sets a trigger: stays set until a transition uses it or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  /// Jumps to the named state at `normalizedTime` (0 = its start); false when the controller
  /// has no such state (logged once per name).
  bool Play(std::string_view state, float normalizedTime = 0.f);
  /// Advances the state's time by `dt` seconds x the state's speed, then takes at most one
  /// transition whose conditions hold (the state's own first, then those from "Any").
  void Update(float dt);

  /// Name of the current state (empty without a controller).
  const std::string& CurrentState() const { return state_ ? state_->name : empty_; }
  /// Name of the state the last successful Play asked for (empty before any).
  const std::string& LastPlayed() const { return last_played_; }
  /// Seconds spent in the current state (scaled by its speed).
  float StateTime() const { return time_; }
  /// State time over its clip's length (1 = one pass); 0 without a clip.
  float NormalizedTime() const;
  /// The sprite the current state shows now; null when its clip has none.
  SpritePtr CurrentSprite() const;

 private:
  struct Param {
    const AnimParamDef* def;
    float value;
  };
  Param* FindParam(std::string_view name, AnimParamKind want, bool log) const;
  bool Holds(const AnimTransitionDef& t) const;
  void Enter(const AnimStateDef* state, float time);

  const AnimatorController* controller_ = nullptr;
  const AnimStateDef* state_ = nullptr;
  float time_ = 0.f;
  mutable std::vector<Param> params_;
  mutable std::set<std::string, std::less<>> warned_;
  std::string last_played_;
  std::string empty_;
};

}  // namespace kx
