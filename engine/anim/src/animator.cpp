/*
 * Forwards each call to the state machine, then copies its current sprite to the object's
 * SpriteRenderer.
 */
#include "engine/anim/animator.h"

#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"

namespace kx {

void Animator::SetController(const AnimatorController* controller) {
  runtime_.SetController(controller);
  ShowFrame();
}

bool Animator::Play(std::string_view state, float normalizedTime) {
  if (!runtime_.Play(state, normalizedTime)) return false;
  ShowFrame();
  return true;
}

void Animator::Update() {
  runtime_.Update(engine().time().deltaTime * speed);
  ShowFrame();
}

void Animator::ShowFrame() {
  if (!gameObject()) return;
  SpritePtr s = runtime_.CurrentSprite();
  // A state without a clip, or a null controller, leaves the last sprite on the renderer.
  if (!s) return;
  if (auto* r = gameObject()->GetComponent<SpriteRenderer>()) r->sprite = std::move(s);
}

}  // namespace kx
