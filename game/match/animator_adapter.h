#pragma once
// The player animator over the engine's animator state machine.
#include <memory>

#include "game/match/services.h"

namespace kx {

class AnimatorRuntime;
class GameObject;

/// Forwards the players' animator calls to `runtime`, which must outlive the result.
std::unique_ptr<PlayerAnimator> MakeRuntimeAnimator(AnimatorRuntime& runtime);

/// Forwards them to the Animator component on `object` (calls after it is destroyed do
/// nothing); null when the object has none, as in a headless match.
std::unique_ptr<PlayerAnimator> FindObjectAnimator(GameObject& object);

}  // namespace kx
