#include "game/shell/intro_manager.h"

#include "engine/core/engine.h"
#include "game/shell/scene_flow.h"

namespace kx {

void IntroManager::Start() {
  routines().Start("LoadAfterIntro", &IntroManager::LoadAfterIntro, this, introPlayableDirector.duration());
}

void IntroManager::Update() {
  // Any touch skips; a held touch repeats the request until the scene changes.
  if (engine().TouchCount() > 0) engine().scenes().LoadScene(kAuthenticationScene);
}

Routine IntroManager::LoadAfterIntro(double seconds) {
  co_await WaitSeconds(seconds);
  engine().scenes().LoadScene(kAuthenticationScene);
}

}  // namespace kx
