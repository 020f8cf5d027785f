// Quarterback, route, coverage, blocking and engagement action kinds.
#include <algorithm>
#include <cmath>

#include "game/match/actions.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"
#include "game/match/state_manager.h"

namespace kx::actions {

// Runs a play's assignments: the quarterback's snap, drop and throw, the receivers' routes, the
// defenders' coverage, and the blocking and fights between linemen and rushers. Route kinds adjust
// authored legs and pass them to RunRoute, while the coverage and blocking kinds look for
// opponents through Overlap, store the one found in targetPlayer and switch state, so that
// CoverReceiver or BlockPlayer can follow him. An engagement goes from StartEngagement through the
// level-weighted draw in HandleEngagement to either a return to play or HandleLoseEngagement,
// after which LoseEngagementTimer picks the next state. Setting shouldAttack sends a defender
// after the carrier without the usual wait.
std::vector<Vec2> MirrorY(std::vector<Vec2> points) {
  for (Vec2& p : points) p.y = -p.y;
  return points;
}

// Legs are offsets from the end of the one before, so s keeps the running depth. From startX 40
// with x legs 10, 10 and 5, the first ends at 50, the second would reach 60 and is cut to 5.9 to
// end at 55.9, and the third becomes 0. Later backward legs and all y parts stay as they are.
std::vector<Vec2> LimitRouteDepth(std::vector<Vec2> legs, float startX) {
  float s = 0;
  bool limited = false;
  for (Vec2& leg : legs) {
    const float b = startX + s + leg.x;
    if (!limited && b > 55.5f) {
      leg.x -= b - 55.9f;
      limited = true;
    } else if (limited && leg.x > 0) {
      leg.x = 0;
    }
    s += leg.x;
  }
  return legs;
}

namespace {
bool Flipped(const StateManager& sm) {
  const Referee* ref = sm.referee();
  if (!ref) return false;
  if (sm.possession == SideOfBall::Offense) return ref->offPlayFlippedY;
  if (sm.possession == SideOfBall::Defense) return ref->defPlayFlippedY;
  // Sides other than offence and defence have no flip flag and use their plays as authored.
  return false;
}

// Without physics the list is empty, so callers act as if nobody is near.
std::vector<StateManager*> Overlap(StateManager& sm, float radius, LayerMask mask) {
  MatchPhysics* ph = sm.context().physics;
  return ph ? ph->OverlapCircle(sm.WorldPosition(), radius, mask) : std::vector<StateManager*>{};
}

// The last match in the engine's order wins, not the nearest, so the choice among several players
// depends on that order.
StateManager* LastOnSide(const std::vector<StateManager*>& found, SideOfBall side) {
  StateManager* last = nullptr;
  for (StateManager* p : found)
    if (p && p->possession == side) last = p;
  return last;
}

const State* Db(StateManager& sm, const State* PlayerStateDatabase::*slot) {
  PlayerStateDatabase* db = sm.database();
  return db ? db->*slot : nullptr;
}

// Critically damped follow (the engine-style smooth damp), no speed limit.
Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float dt) {
  // The floor keeps the division below finite when the smoothing time is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec2 change = current - target;
  const Vec2 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * e;
  Vec2 out = target + (change + temp) * e;
  const Vec2 toTarget = target - current;
  const Vec2 past = out - target;
  // A positive dot product means the step went past the target: from 0 toward 1, landing on 1.2
  // gives 1 * 0.2 > 0, so the result snaps to 1.
  if (toTarget.x * past.x + toTarget.y * past.y > 0) {
    out = target;
    velocity = dt > 0 ? (out - target) * (1.f / dt) : Vec2{};
  }
  return out;
}
}  // namespace

bool QBCanHike::Execute(StateManager& sm) {
  Referee* ref = sm.referee();
  if (!ref) return false;
  if (sm.controller != Controller::AI) {
    const MatchInput* in = sm.context().input;
    if (in && in->VirtualButtonDown("Action")) ref->HikeBall();
  } else if (sm.timeInState > 2) {
    ref->HikeBall();
  }
  return false;
}

bool PassDrop::Execute(StateManager& sm) {
  if (RandomSource* rng = sm.context().random) {
    sm.aiDecideToPassTime = rng->Float(0.25f, 2.5f);
    // The draw makes a quick pass likelier at higher levels. With aiPassQuickVar at 10 and level 5
    // it yields 0 to 14, and only 11 to 14 count, four chances in fifteen; at level 1 it cannot
    // happen.
    const int d = rng->Int(0, aiPassQuickVar + sm.Level());
    sm.aiDecideToQuickPass = d > aiPassQuickVar;
  }
  sm.QBStartPassPlay(points);
  return false;
}

bool AIDoPass::Execute(StateManager& sm) {
  timer += sm.Delta();
  // A quick passer looks for defenders once per quickPassTimer rather than each frame. One found
  // makes him throw at once, ahead of his drawn decision time.
  if (sm.aiDecideToQuickPass && timer > quickPassTimer) {
    playerNear = LastOnSide(Overlap(sm, checkPlayerNearRadius, playerOnlyMask), SideOfBall::Defense) != nullptr;
    timer = 0;
  }
  if (sm.timeInState > sm.aiDecideToPassTime || playerNear) {
    // WR1 one half, WR2 and WR3 one quarter each; the tight end is never the computer's pick.
    const int r = sm.context().random ? sm.context().random->Int(0, 4) : 0;
    const Position target = r == 1 ? Position::WR2 : r == 2 ? Position::WR3 : Position::WR1;
    timer = 0;
    // Cleared with the timer so that the next use of this action does not throw at once on an old
    // sighting.
    playerNear = false;
    sm.PassBall(target);
    sm.ChangeState(nullptr);
  }
  return false;
}

// The runner takes the ball only at the end of his route. He is reported as carrier before the
// state change, so the referee already knows him when the next state starts.
bool TakeHandoff::Execute(StateManager& sm) {
  if (!sm.destinationReached) return false;
  if (Referee* ref = sm.referee()) ref->SetCurrentBallCarrier(&sm);
  if (sm.controller == Controller::AI) sm.ChangeState(nextState.get());
  else sm.ChangeState(Db(sm, &PlayerStateDatabase::userControlled));
  return false;
}

bool PassRoute::Execute(StateManager& sm) {
  std::vector<Vec2> legs = pointsToReach;
  if (isPassRoute) {
    // Depth is measured toward the goal this player attacks (goal line at +50).
    const Referee* ref = sm.referee();
    const float los = ref ? ref->currentLOS : 0.f;
    // Turns the world line into depth toward his own goal. Facing left with the line at world x
    // -30 gives 30, so a player at local x -2 starts at depth 28.
    const float attackLos = sm.PlayerFacingDirection == FacingDirection::Left ? -los : los;
    legs = LimitRouteDepth(std::move(legs), sm.LocalPosition().x + attackLos);
  }
  // Mirroring touches only y and the depth limit only x, so neither disturbs the other.
  if (Flipped(sm)) legs = MirrorY(std::move(legs));
  sm.RunRoute(std::move(legs));
  return false;
}

bool ZoneCoverDrop::Execute(StateManager& sm) {
  // Set before the drop, so that if he later comes under computer control, Pursue chases without
  // waiting for the ball to cross the line.
  if (setShouldAttack) sm.shouldAttack = true;
  std::vector<Vec2> legs = pointsToReach;
  if (Flipped(sm)) legs = MirrorY(std::move(legs));
  sm.RunRoute(std::move(legs));
  return false;
}

bool CheckZoneCover::Execute(StateManager& sm) {
  if (!sm.PeriodicFires(waitTime)) return false;
  // A receiver in the zone comes first; the check for a carrier who has left the pocket runs only
  // when the zone is empty.
  if (StateManager* found = LastOnSide(Overlap(sm, zoneCoverRadius, playerOnlyMask), SideOfBall::Offense)) {
    sm.targetPlayer = found;
    sm.ChangeState(nextState.get());
    return false;
  }
  const Referee* ref = sm.referee();
  if (ref && ref->currentBallCarrier && ref->currentBallCarrier->PlayerPosition != Position::QB) {
    sm.shouldAttack = true;
    sm.ChangeState(Db(sm, &PlayerStateDatabase::aiControlled));
  }
  return false;
}

bool CoverReceiver::Execute(StateManager& sm) {
  StateManager* t = sm.targetPlayer;
  if (!t) return false;
  const Vec2 me = sm.WorldPosition();
  const Vec2 target = t->WorldPosition();
  // Inside this small radius he stands idle, which stops him jittering around the receiver.
  if (Distance(me, target) <= 0.05f) {
    sm.HandleMovementAnimations({});
    return false;
  }
  const float dt = sm.Delta();
  if (dt <= 0) return false;
  // Higher levels follow more tightly: damping 0.5 at level 20 gives 0.3 seconds. The floor of 0.1
  // keeps high levels from sticking to the receiver instantly.
  const float smoothTime = std::max(0.1f, damping - static_cast<float>(sm.Level()) / 100.f);
  // coverVel lives on the player because the smoothing needs last frame's velocity to continue.
  const Vec2 next = SmoothDamp(me, target, sm.coverVel, smoothTime, dt);
  sm.SetWorldPosition(next);
  sm.HandleMovementAnimations(UnitOrZero(next - me));
  return false;
}

bool SpyQBAction::Execute(StateManager& sm) {
  const Referee* ref = sm.referee();
  const StateManager* bc = ref ? ref->currentBallCarrier : nullptr;
  if (!bc) return false;
  // The spy lets go when someone other than the quarterback has the ball or the quarterback
  // himself crosses the line.
  if (bc->PlayerPosition != Position::QB || bc->LocalPosition().x > 0) {
    sm.shouldAttack = true;
    sm.ChangeState(nextState.get());
  }
  return false;
}

bool SetAutoRush::Execute(StateManager& sm) {
  // The defender picked by the user is left alone, so automatic rushing does not take him away.
  if (sm.selectedDefensivePlayer) return false;
  sm.shouldAttack = true;
  sm.ChangeState(Db(sm, &PlayerStateDatabase::aiControlled));
  return false;
}

bool ManCoverage::Execute(StateManager&) { return false; }

bool BlockPlayer::Execute(StateManager& sm) {
  ptb = sm.targetPlayer;
  const Referee* ref = sm.referee();
  const StateManager* bc = ref ? ref->currentBallCarrier : nullptr;
  // Once an opposing carrier is more than 4 yards past the line, blocking is pointless and the
  // player joins the chase.
  if (bc && bc->homeAway != sm.homeAway && bc->LocalPosition().x > 4) {
    sm.shouldAttack = true;
    sm.ChangeState(Db(sm, &PlayerStateDatabase::aiControlled));
    return false;
  }
  if (!ptb) return false;
  const Vec2 me = sm.WorldPosition();
  const Vec2 target = ptb->WorldPosition();
  if (Distance(me, target) <= 0.05f) {
    sm.HandleMovementAnimations({});
    return false;
  }
  const Vec2 next = MoveTowards(me, target, sm.baseMoveSpeed * sm.Delta());
  sm.SetWorldPosition(next);
  sm.HandleMovementAnimations(UnitOrZero(next - me));
  return false;
}

bool PassBlockAction::Execute(StateManager& sm) {
  if (!sm.PeriodicFires(waitTime)) return false;
  if (StateManager* found = LastOnSide(Overlap(sm, zoneRadius, playerOnlyMask), SideOfBall::Defense)) {
    // The target is stored before the switch because BlockPlayer reads it and does nothing without
    // one.
    sm.targetPlayer = found;
    sm.ChangeState(Db(sm, &PlayerStateDatabase::blockState));
  }
  return false;
}

bool StartEngagement::Execute(StateManager& sm) {
  // A carrier with no move direction is aimed at directly by diving pursuers, with no lead or
  // scatter.
  sm.lastMoveDir = {};
  sm.AnimSetBool("Engage", true);
  sm.PlayAnimation("Engage");
  return false;
}

bool HandleEngagement::Execute(StateManager& sm) {
  const State* prev = sm.GetPreviousState();
  if (prev == sm.GetCurrentState()) {
    // Re-entered while engaged: a second opponent joined in.
    sm.ChangeState(sm.loseEngageState);
    return false;
  }
  if (sm.timeInState <= engageTime) return false;
  int opposing = 0;
  for (StateManager* p : Overlap(sm, engageCheckRadius, playerOnlyMask))
    if (p && p->team != sm.team) opposing += p->Level();
  const int own = sm.Level();
  // The draw weighs his level against the summed levels of opponents in range. At level 6 against
  // 4 and 5 it yields 0 to 14, and 6 or more loses, nine chances in fifteen, so being
  // double-teamed hurts.
  const int r = sm.context().random ? sm.context().random->Int(0, opposing + own) : 0;
  sm.AnimSetBool("Engage", false);
  // Kept for LoseEngagementTimer, which may send him back to what he did before the fight.
  sm.beforeEngagementState = prev;
  if (r >= own) {
    sm.ChangeState(sm.loseEngageState);
  } else if (sm.hasBall) {
    sm.ChangeState(sm.controller == Controller::AI ? Db(sm, &PlayerStateDatabase::aiControlled)
                                                   : Db(sm, &PlayerStateDatabase::userControlled));
  } else {
    sm.ChangeState(prev);
  }
  return false;
}

bool HandleLoseEngagement::Execute(StateManager& sm) {
  const MatchAudio* audio = sm.context().audio;
  // Losing as the carrier ends the play; anyone else is thrown back by a single leg along his own
  // -x, away from the goal he attacks.
  if (sm.hasBall) {
    sm.PlayAnimation("Tackled");
    if (audio) sm.PlayRandomClip(audio->ThrownPlayerClips());
    if (Referee* ref = sm.referee()) ref->BallCarrierTackled(&sm, sm.playerEngagedWith);
  } else {
    sm.RunRoute({Vec2{-throwDistance, 0}});
    sm.PlayAnimation("Thrown");
    if (audio) sm.PlayRandomClip(audio->ThrownPlayerClips());
  }
  return false;
}

bool LoseEngagementTimer::Execute(StateManager& sm) {
  if (sm.timeInState <= timer) return false;
  const Referee* ref = sm.referee();
  const StateManager* bc = ref ? ref->currentBallCarrier : nullptr;
  const State* target;
  if (sm.hasBall) {
    target = sm.controller == Controller::Player1 ? Db(sm, &PlayerStateDatabase::userControlled)
                                                  : Db(sm, &PlayerStateDatabase::aiControlled);
  } else if (sm.possession == SideOfBall::Defense) {
    // The user's defender keeps user control whoever has the ball. Other defenders block if a
    // teammate now carries it, as after an interception, and otherwise give chase.
    if (ref && ref->currentControlledDefender == &sm) target = Db(sm, &PlayerStateDatabase::userControlled);
    else if (!bc) target = Db(sm, &PlayerStateDatabase::aiControlled);
    else if (bc->team == sm.team) target = Db(sm, &PlayerStateDatabase::blockState);
    else target = Db(sm, &PlayerStateDatabase::aiControlled);
  } else if (bc && bc->team == sm.team && sm.PlayerPosition != Position::QB) {
    target = Db(sm, &PlayerStateDatabase::blockState);
  } else {
    // The quarterback, or a player whose team has no carrier, resumes what he did before the
    // engagement.
    target = sm.beforeEngagementState;
  }
  sm.ChangeState(target);
  return false;
}

}  // namespace kx::actions
