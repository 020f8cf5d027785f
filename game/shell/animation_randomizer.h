#pragma once
// Puts copies of one animation out of step: a random "offset" for its object's animator.
#include "engine/anim/animator.h"

namespace kx {

class AnimationRandomizer : public Component {
 public:
  Animator* animator = nullptr;  ///< its own animator, taken when it starts

 protected:
  /// The animator's float parameter "offset" = a random number from 0 to 1.1, both ends
  /// possible, from the engine's random service.
  void Start() override;
};

}  // namespace kx
