/*
 * Gives the object's animator a random "offset" between 0 and 1.1 once, at start.
 */
#include "game/shell/animation_randomizer.h"

#include "engine/core/engine.h"

namespace kx {

void AnimationRandomizer::Start() {
  animator = gameObject()->GetComponent<Animator>();
  if (animator) animator->SetFloat("offset", engine().random().Float(0.f, 1.1f));
}

}  // namespace kx
