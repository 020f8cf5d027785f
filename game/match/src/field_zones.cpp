/*
 * Turns contacts with the field's zones into calls on the referee. ZoneContact::Of works out
 * whether a player or the kick ball touched, and each zone then acts on what concerns it. Without
 * a referee no score, touchback or tackle is reported.
 */
#include "game/match/field_zones.h"

#include "engine/core/engine.h"
#include "game/match/referee.h"
#include "game/match/state_manager.h"

namespace kx {

ZoneContact ZoneContact::Of(Component& collider) {
  ZoneContact c;
  c.player = StateManager::Of(collider);
  if (GameObject* o = collider.gameObject(); o && o->GetComponent<KickBallMarker>()) {
    c.kickBall = true;
    c.kickBallX = o->transform().position().x;
  }
  return c;
}

void Endzone::Inside(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  if (p->team == teamThatCanScore) referee_->ScoreTouchdown(p);
  else if (!playerLeftEndZone) referee_->isTouchback = true;
}

void Endzone::Left(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  referee_->isTouchback = false;
  playerLeftEndZone = true;
}

void OutOfBounds::Entered(const ZoneContact& c) {
  if (c.player) {
    // Set for any player, but only the carrier ends the play, with no tackler named.
    c.player->isOutOfBounds = true;
    if (c.player->hasBall && referee_) {
      referee_->BallCarrierTackled(c.player, nullptr);
      referee_->StopGameClock();
    }
  }
  if (c.kickBall && referee_) referee_->KickOutOfBounds(c.kickBallX);
}

void OutOfBounds::Left(const ZoneContact& c) {
  if (c.player) c.player->isOutOfBounds = false;
}

void Uprights::Entered(const ZoneContact& c) {
  if (!c.kickBall || !referee_) return;
  if (isXP) referee_->ScoreXP(teamThatCanScore);
  else referee_->ScoreFieldGoal(teamThatCanScore);
}

}  // namespace kx
