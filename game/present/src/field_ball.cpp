#include "game/present/field_ball.h"

#include "engine/render/virtual_camera.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {
namespace {

bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// The ball sits a little ahead of the carrier's middle, in the hands.
constexpr float kHandsAhead = 0.3f, kHandsDown = -0.1f;

}  // namespace

bool CarriedBallSpot(const GameManager& ref, Vec2& at) {
  if (ref.GetGameOver() || Shown(ref.kickBall) || Shown(ref.passBall) || Shown(ref.snapBallObject)) return false;
  if (ref.inPlay) {
    const StateManager* c = ref.currentBallCarrier;
    if (!c || !c->ActiveInHierarchy()) return false;
    const float ahead = c->PlayerFacingDirection == FacingDirection::Left ? -kHandsAhead : kHandsAhead;
    at = c->WorldPosition() + Vec2{ahead, kHandsDown};
    return true;
  }
  // A scrimmage down is set up (or has just ended): the ball is at the spot.
  if (!Shown(ref.homeTeamOffenseParent) && !Shown(ref.awayTeamOffenseParent)) return false;
  at = {ref.currentLOS, 0};
  return true;
}

void CarriedBall::Follow() {
  if (!referee || !sprite) return;
  Vec2 at;
  const bool show = CarriedBallSpot(*referee, at);
  if (sprite->enabled() != show) sprite->SetEnabled(show);
  if (show) transform().SetPosition({at.x, at.y, 0});
}

void KickCameraAim::Follow() {
  auto* rig = gameObject()->GetComponent<VirtualCamera>();
  if (!rig || !referee || !referee->kickBall) return;
  if (rig->follow.Get() != referee->kickBall) rig->follow = referee->kickBall;
  const bool flying = referee->kbHandler && referee->kbHandler->kicking;
  const float dir = referee->kickBall->transform().localScale.x < 0 ? -1.f : 1.f;
  rig->followOffset = {flying ? 0.f : dir * lead, 0};
}

}  // namespace kx
