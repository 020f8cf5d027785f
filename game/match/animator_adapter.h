#pragma once
// The player animator over the engine's animator state machine. Kept free of the renderer's
// headers (see src/render_bridge.h).
#include <memory>

#include "game/match/services.h"

namespace kx {

class AnimatorRuntime;

/// Forwards the players' animator calls to `runtime`, which must outlive the result.
std::unique_ptr<PlayerAnimator> MakeRuntimeAnimator(AnimatorRuntime& runtime);

}  // namespace kx
