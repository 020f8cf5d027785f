#pragma once
// What shows where the ball is when neither ball the referee moves (the kick ball, the pass
// ball, the snapped ball) is on the field: the ball in the carrier's hands during a play, and
// at the spot on the line of scrimmage before the snap and between plays.
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

namespace kx {

class GameManager;

/// Where the carried ball shows: false when it hides (a referee ball is shown, no down is set
/// up, the match is over); `at` in world units.
bool CarriedBallSpot(const GameManager& referee, Vec2& at);

/// Moves its object (which carries the ball's sprite) to CarriedBallSpot every frame and shows
/// the sprite only there.
class CarriedBall : public Component {
 public:
  GameManager* referee = nullptr;
  SpriteRenderer* sprite = nullptr;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

/// The kick camera's aim: before the kick it frames the kicking unit and the field ahead of it
/// (`lead` world units past the ball toward the goal kicked at); in flight it follows the ball.
class KickCameraAim : public Component {
 public:
  GameManager* referee = nullptr;
  float lead = 12.f;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

}  // namespace kx
