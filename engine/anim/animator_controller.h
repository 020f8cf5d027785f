#pragma once
// Animator controllers authored as data: parameters, states (each plays a clip) and the
// transitions between them.
//
//   {"type": "AnimatorController", "name": "runner",
//    "parameters": [{"name": "horizontal", "kind": "float"}, {"name": "HasBall", "kind": "bool"},
//                   {"name": "Hit", "kind": "trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "runner_idle"}, {"name": "Run", "clip": "runner_run"}],
//    "transitions": [{"from": "Idle", "to": "Run",
//                     "conditions": [{"parameter": "horizontal", "mode": "notEqual", "threshold": 0}]},
//                    {"from": "Any", "to": "Tackled", "conditions": [{"parameter": "Hit", "mode": "if"}]},
//                    {"from": "Dive", "to": "Idle", "exitTime": 1}]}
#include <string>
#include <vector>

#include "engine/anim/sprite_clip.h"
#include "engine/assets/asset.h"

namespace kx {

enum class AnimParamKind { Bool, Float, Trigger, Int };

struct AnimParamDef {
  std::string name;
  AnimParamKind kind = AnimParamKind::Bool;
  float defaultValue = 0.f;  ///< 0/1 for bools and triggers
};

/// "if" / "ifNot" test a bool or trigger; the others compare a float or int with `threshold`.
enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  std::string parameter;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0.f;
};

struct AnimStateDef {
  std::string name;
  AssetRef<SpriteClip> clip;  ///< may be empty (a state that shows nothing new)
  float speed = 1.f;
};

/// The name a transition uses to start from any state.
inline constexpr const char* kAnyState = "Any";

struct AnimTransitionDef {
  std::string from;  ///< a state name or "Any"
  std::string to;
  std::vector<AnimCondition> conditions;
  float exitTime = -1.f;  ///< >= 0: also waits until the state's normalized time reaches it
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimParamDef> parameters;
  std::string defaultState;  ///< empty: the first state
  std::vector<AnimStateDef> states;
  std::vector<AnimTransitionDef> transitions;

  const AnimStateDef* FindState(std::string_view name) const;
  const AnimParamDef* FindParameter(std::string_view name) const;
};

}  // namespace kx
