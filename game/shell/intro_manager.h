#pragma once
// The intro scene: waits the intro timeline's length, or until the screen is touched, then loads
// "Authentication".
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/shell/timeline.h"

namespace kx {

class IntroManager : public Component {
 public:
  PlayableDirector introPlayableDirector;

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine LoadAfterIntro(double seconds);
};

}  // namespace kx
