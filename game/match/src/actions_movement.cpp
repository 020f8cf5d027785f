// Movement, control and animation action kinds.
#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "game/match/actions.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"
#include "game/match/state_manager.h"

namespace kx::actions {

namespace {
// Moves the players and switches their states: Player1Move turns user input into running, dives
// and passes, while AIMove chases the carrier, hands over to a pass state or runs the ball
// forward. Both set diveDir on the StateManager before switching to its diveState, and DiveAction
// slides along that direction and then picks the state to return to. PlaySetup puts a player on
// his formation spot and stores his first state and target. The smaller kinds change state, play
// animations or report the carrier. What one action must leave for another, such as shouldAttack
// or lastMoveDir, is kept on the StateManager.
bool VirtualDown(const StateManager& sm, std::string_view b) {
  const MatchInput* in = sm.context().input;
  return in && in->VirtualButtonDown(b);
}

// The carrier runs away from the player along his facing: chasing him earns the catch-up.
bool CarrierAhead(const StateManager& carrier, Vec2 me) {
  // A player exactly level with the carrier (equal x) counts as not chasing, so he gets no
  // catch-up speed.
  const Vec2 c = carrier.WorldPosition();
  return carrier.PlayerFacingDirection == FacingDirection::Right ? c.x > me.x : c.x < me.x;
}

// The caller sets diveDir, because nothing here does and DiveAction slides along whatever it
// holds.
void StartDive(StateManager& sm) {
  sm.PlayAnimation("Dive");
  sm.AnimSetBool("Diving", true);
  sm.ChangeState(sm.diveState);
}
}  // namespace

bool Player1Move::Execute(StateManager& sm) {
  Referee* ref = sm.referee();
  PlayerStateDatabase* db = sm.database();
  const MatchInput* in = sm.context().input;
  bcsm = ref ? ref->currentBallCarrier : nullptr;
  // A defender the user no longer steers goes back to the computer. There is no return here, so
  // the rest of the method still runs for this call.
  if (sm.possession == SideOfBall::Defense && ref && ref->currentControlledDefender != &sm && db)
    sm.ChangeState(db->aiControlled);

  // Move.
  Vec2 raw = in ? in->Stick() : Vec2{};
  // PassX and PassB double as receiver buttons, so the power-ups answer to them only while the
  // player cannot pass.
  if (VirtualDown(sm, "PassX") && !sm.canPass) sm.UseSpeedBoost();
  if (VirtualDown(sm, "PassB") && !sm.canPass && sm.hasBall) sm.UsePlowTruckPowerup();
  // Keyboard or pad overrides the on-screen stick axis by axis, and only when it is not zero:
  // stick (0.5, 0.5) with Horizontal at -1 gives (-1, 0.5).
  if (in) {
    if (float h = in->Axis("Horizontal"); h != 0) raw.x = h;
    if (float v = in->Axis("Vertical"); v != 0) raw.y = v;
  }
  sm.HandleMovementAnimations(raw);
  // Only the direction of the input counts for movement: a half-tilted stick runs at full speed
  // and a diagonal is no faster than a straight line.
  const Vec2 dir = UnitOrZero(raw);
  sm.lastMoveDir = dir;
  Vec2 p = sm.WorldPosition();
  float speed = sm.activeSpeed + sm.moveSpeedModifier;
  if (!sm.hasBall && bcsm && CarrierAhead(*bcsm, p)) speed += sm.catchupSpeedModifier;
  const float dt = sm.Delta();
  // Only y is held inside the limit here; x runs free, so a player can go on into an end zone.
  p.y = std::clamp(p.y + speed * dir.y * dt, -yLimit, yLimit);
  p.x += speed * dir.x * dt;
  sm.SetWorldPosition(p);
  sm.UpdateClientPositionServerRPC(p.x, p.y);

  // Dive.
  if (!sm.hasBall && (VirtualDown(sm, "Action") || (in && in->ButtonDown("Action")))) {
    // Aims one step ahead of the carrier, since lastMoveDir has length one. With the carrier at
    // (10, 0) moving (0, 1) and the player at (7, -3), the aim point is (10, 1) and the dive
    // direction (0.6, 0.8).
    if (bcsm) sm.diveDir = UnitOrZero((bcsm->WorldPosition() + bcsm->lastMoveDir) - sm.WorldPosition());
    else sm.diveDir = sm.lastMoveDir;
    sm.PlayAnimation("Dive");
    sm.AnimSetBool("Diving", true);
    if (sm.audioSource && sm.context().audio) sm.audioSource->PlayOneShot(sm.context().audio->DiveClip());
    sm.ChangeState(sm.diveState);
  }

  // Pass.
  if (sm.canPass && sm.LocalPosition().x <= 0) {
    std::optional<Position> pick;
    if (VirtualDown(sm, "Action")) pick = Position::WR1;
    else if (VirtualDown(sm, "PassB")) pick = Position::WR2;
    else if (VirtualDown(sm, "PassX")) pick = Position::WR3;
    else if (VirtualDown(sm, "PassY")) pick = Position::TE;
    if (pick) {
      playerToPassTo = *pick;
      sm.playerToPassTo = *pick;
      sm.PassBall(*pick);
      sm.ChangeState(nullptr);
    }
  }
  return false;
}

// Possession is tested first, so canPass matters only to a player who holds the ball.
bool AIMove::Execute(StateManager& sm) {
  if (!sm.hasBall) Pursue(sm);
  else if (sm.canPass) sm.ChangeState(AIPassState.get());
  else RunToEndZone(sm);
  return false;
}

void AIMove::Pursue(StateManager& sm) {
  Referee* ref = sm.referee();
  StateManager* bc = ref ? ref->currentBallCarrier : nullptr;
  if (!bc || bc == &sm) return;
  // The chase waits until the ball crosses the line: any carrier but the quarterback triggers it
  // at local x above 0, the quarterback only above 4, so one scrambling to 3 is still left alone.
  // Once set, shouldAttack skips this test, and other actions set it early to start the chase at
  // once.
  if (!sm.shouldAttack) {
    const bool qb = bc->PlayerPosition == Position::QB;
    const float lx = bc->LocalPosition().x;
    if ((lx > 0 && !qb) || (qb && lx > 4)) sm.shouldAttack = true;
    else return;
  }
  const Vec2 me = sm.WorldPosition();
  const Vec2 target = bc->WorldPosition();
  float speed = sm.baseMoveSpeed + sm.moveSpeedModifier;
  if (CarrierAhead(*bc, me)) speed += sm.catchupSpeedModifier;
  const float d = Distance(me, target);
  // Within 0.1 yard the player neither moves nor dives, which also keeps lastMoveDir from being
  // wiped by a zero step.
  if (d <= 0.1f) return;
  const Vec2 next = MoveTowards(me, target, speed * sm.Delta());
  sm.SetWorldPosition(next);
  sm.lastMoveDir = UnitOrZero(next - me);
  sm.HandleMovementAnimations(sm.lastMoveDir);
  if (d < 2) {
    RandomSource* rng = sm.context().random;
    Vec2 aim = target;
    // Against a moving carrier the dive leads him by one step plus a random scatter that shrinks
    // as the player's level rises. A carrier standing still is aimed at directly.
    if (!(bc->lastMoveDir == Vec2{}) && rng)
      aim += bc->lastMoveDir + rng->InsideUnitCircle() * (diveBaseArea - static_cast<float>(sm.Level()) / divePLFactor);
    sm.diveDir = UnitOrZero(aim - sm.WorldPosition());
    // Int(0, 10) yields 0 to 9, so each call within 2 yards has a one in ten chance to dive.
    // Without a random source the computer does not dive.
    if (rng && rng->Int(0, 10) == 0) StartDive(sm);
  }
}

void AIMove::RunToEndZone(StateManager& sm) {
  Referee* ref = sm.referee();
  const bool rb = sm.PlayerPosition == Position::RB;
  const float level = static_cast<float>(sm.Level());
  const float dt = sm.Delta();
  pathingTimer += dt;
  // A running back looks for blockers more often the higher his level; other positions use the
  // full interval.
  const float c = rb ? level / playerLevelPathingTimerFactor : 0.f;
  // Near a sideline the carrier straightens up: measured across the field to each line.
  if (ref) {
    const float y = sm.WorldPosition().y;
    if (std::abs(y - ref->outOfBoundsDown.y) < 1.3f || std::abs(y - ref->outOfBoundsUp.y) < 0.5f)
      currentDirection = defaultDirection;
  }
  if (pathingTimer >= pathingInterval - c) {
    pathingTimer = 0;
    currentDirection = defaultDirection;
    const Vec2 facing = sm.PlayerFacingDirection == FacingDirection::Left ? Vec2{-1, 0} : Vec2{1, 0};
    // The cast starts one yard beyond its own radius in front of the carrier and looks straight
    // downfield.
    const Vec2 origin = sm.WorldPosition() + facing * (circleCastRadius + 1);
    const float distance = circleCastDistance + (rb ? level / playerLevelCCDistanceFactor : 0.f);
    bool blocked = false;
    if (MatchPhysics* ph = sm.context().physics)
      for (StateManager* hit : ph->CircleCast(origin, circleCastRadius, facing, distance, playerOnlyMask))
        if (hit && hit->team != sm.team) blocked = true;
    // The sidestep is added to the forward direction, so he veers diagonally, up or down with
    // equal chance, and keeps that line until the next look or the sideline reset.
    if (blocked && sm.context().random)
      currentDirection = defaultDirection + (sm.context().random->Int(0, 2) == 0 ? Vec2{0, 1} : Vec2{0, -1});
  }
  const Vec2 here = sm.LocalPosition();
  const Vec2 next = MoveTowards(here, here + currentDirection, sm.activeSpeed * dt);
  sm.SetLocalPosition(next);
  Vec2 dir = UnitOrZero(next - here);
  // Movement was worked out in local space, where +x points toward the goal he attacks. The
  // animation wants a world direction, so x is turned round for a player facing left.
  if (sm.PlayerFacingDirection == FacingDirection::Left) dir.x = -dir.x;
  sm.HandleMovementAnimations(dir);
}

bool DiveAction::Execute(StateManager& sm) {
  Referee* ref = sm.referee();
  PlayerStateDatabase* db = sm.database();
  const float a = sm.possession == SideOfBall::Defense ? static_cast<float>(sm.Level()) / PLRecoveryModifierFactor : 0.f;
  // The dive has two phases: he slides until diveTime, then lies still until this wait is over.
  // Defenders get up sooner with a higher level.
  if (sm.timeInState > wait - a) {
    sm.AnimSetBool("Diving", false);
    const State* prev = sm.GetPreviousState();
    const State* target = prev;
    if (!prev) {
      target = db ? db->aiControlled : nullptr;
    } else if (db && prev == db->engageState) {
      const bool controlledDefender = sm.possession == SideOfBall::Defense && ref && ref->currentControlledDefender == &sm;
      const bool userCarrier = sm.hasBall && sm.controller == Controller::Player1;
      target = controlledDefender || userCarrier ? db->userControlled : db->aiControlled;
    }
    sm.ChangeState(target);
  } else if (sm.timeInState <= diveTime) {
    sm.SetWorldPosition(sm.WorldPosition() + sm.diveDir * (sm.diveSpeed * sm.Delta()));
    sm.HandleMovementAnimations(sm.diveDir);
  }
  return false;
}

bool PlaySetup::Execute(StateManager& sm) {
  Referee* ref = sm.referee();
  if (RandomSource* rng = sm.context().random) sm.randomNum = rng->Int(0, 5);
  if (!ref) return false;
  const Play* play = ref->GetPlay(sm.possession);
  sm.AnimSetBool("PlayStart", false);
  const bool flipped = sm.possession == SideOfBall::Defense   ? ref->defPlayFlippedY
                       : sm.possession == SideOfBall::Offense ? ref->offPlayFlippedY
                                                              : false;
  if (!play) return false;
  bool hasSpot = false;
  if (play->formation) {
    for (const PositionInfo& info : play->formation->positionsList) {
      if (info.position != sm.PlayerPosition) continue;
      hasSpot = true;
      Vec2 local{info.presnapLocation.x, info.presnapLocation.y + kFormationYOffset};
      if (flipped) local.y = -local.y;
      // The mirror comes after the formation offset, so the whole local y changes sign, offset
      // included.
      sm.SetLocalPosition(local);
      Vec2 w = sm.WorldPosition();
      // Near a goal line a deep spot could fall outside the field. A spot at world x 57 is pulled
      // back to 54, with y unchanged.
      if (w.x > 54 || w.x < -54) {
        w.x = std::clamp(w.x, -54.f, 54.f);
        sm.SetWorldPosition(w);
      }
      sm.playerPassIdentifier.Show(false);
    }
  }
  bool hasData = false;
  for (const PlayData& pd : play->positions) {
    if (pd.position != sm.PlayerPosition) continue;
    hasData = true;
    sm.initialPlayState = dynamic_cast<const State*>(pd.initialPlayState.get());
    // GetPlayerByPosition finds only active players, so the target can be null, and the blocking
    // and coverage actions check for that.
    sm.targetPlayer = ref->GetPlayerByPosition(pd.playerToBlock);
    if (play->playType == PlayType::Pass && sm.controller == Controller::Player1 &&
        sm.possession == SideOfBall::Offense && sm.playerPassIdentifier.present) {
      sm.playerPassIdentifier.Show(true);
      sm.playerPassIdentifier.scaleX = sm.PlayerFacingDirection == FacingDirection::Left ? -1.f : 1.f;
    }
    if (sm.PlayerPosition == Position::QB) sm.canPass = play->playType == PlayType::Pass;
  }
  // Warns only when the formation places this player but the play gives him nothing to do; a
  // position absent from both is normal.
  if (hasSpot && !hasData)
    LogWarning("KX: No play data found for " + PositionName(sm.PlayerPosition) + " in Play: " + play->name());
  return false;
}

bool PlayPresnapAnimation::Execute(StateManager& sm) {
  const Play* offense = sm.referee() ? sm.referee()->GetPlay(SideOfBall::Offense) : nullptr;
  // The play is recognised by its exact name, so renaming it in the content would switch this
  // branch off.
  if (sm.PlayerPosition == Position::WR1 && offense && offense->playName == "Field Goal")
    sm.PlayAnimation("Placeholder_Idle");
  else sm.PlayAnimation(sm.presnapAnimation);
  return false;
}

bool PlayAnimation::Execute(StateManager& sm) {
  sm.PlayAnimation(animName);
  return false;
}

bool SetAnimTrigger::Execute(StateManager& sm) {
  sm.AnimSetBool(triggerName, val);
  return false;
}

bool SetLastMoveDirAnim::Execute(StateManager& sm) {
  sm.HandleMovementAnimations(sm.lastMoveDir);
  return false;
}

bool ChangeState::Execute(StateManager& sm) {
  sm.ChangeState(nextState.get());
  return false;
}

bool SetBlockState::Execute(StateManager& sm) {
  sm.ChangeState(nextState.get());
  return false;
}

bool NewDestinationReached::Execute(StateManager& sm) {
  if (sm.destinationReached && nextState) sm.ChangeState(nextState.get());
  return false;
}

bool GiveControlAction::Execute(StateManager& sm) {
  if (PlayerStateDatabase* db = sm.database())
    sm.ChangeState(sm.controller == Controller::Player1 ? db->userControlled : db->aiControlled);
  return false;
}

// Unlike GiveControlAction, this leaves a computer-run player in his current state.
bool GiveUserControlImmediatelyAction::Execute(StateManager& sm) {
  if (PlayerStateDatabase* db = sm.database(); db && sm.controller == Controller::Player1)
    sm.ChangeState(db->userControlled);
  return false;
}

bool SetCurrentBallCarrier::Execute(StateManager& sm) {
  if (Referee* ref = sm.referee()) ref->SetCurrentBallCarrier(&sm);
  return false;
}

bool SetIsReceiver::Execute(StateManager& sm) {
  sm.isReceiver = true;
  return false;
}

bool SetHasBallAction::Execute(StateManager&) { return false; }
bool DecideController::Execute(StateManager&) { return false; }
bool StateTimerExit::Execute(StateManager&) { return false; }

}  // namespace kx::actions
