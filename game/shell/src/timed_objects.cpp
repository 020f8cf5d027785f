/*
 * Counts game time down in two ways: one component waits in a routine and destroys its object, the
 * other subtracts frame time each Update.
 */
#include "game/shell/timed_objects.h"

#include "engine/core/engine.h"

namespace kx {

void DestroyAfterSeconds::Start() {
  routines().Start("DestroyLater", &DestroyAfterSeconds::DestroyLater, this, waitTime);
}

Routine DestroyAfterSeconds::DestroyLater(float seconds) {
  co_await WaitSeconds(seconds);
  Destroy(gameObject());
}

void DisableAfterSeconds::Update() {
  timer -= engine().time().deltaTime;
  if (timer <= 0) gameObject()->SetActive(false);
}

}  // namespace kx
