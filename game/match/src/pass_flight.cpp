// Forward passes: throw point, defenders' reaction, flight and the catch draw.
#include "game/match/pass_flight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/match/game_manager.h"
#include "game/match/player_state_database.h"
#include "game/match/state_manager.h"

namespace kx {

// Bad weather widens the incomplete share of the draw: a base of 10 becomes 12 in medium rain or
// snow and 14 in fast.
int IncompleteWeight(int m, WeatherCondition w) {
  switch (w) {
    case WeatherCondition::rainMed:
    case WeatherCondition::snowMed: return m + 2;
    case WeatherCondition::rainFast:
    case WeatherCondition::snowFast: return m + 4;
    default: return m;
  }
}

// Splits the draw into bands. With m = 5 and o = 8, a roll up to 5 is incomplete, 6 to 13 is a
// catch and 14 or more an interception. If only one side is present, it gets everything above m.
CatchOutcome CatchDraw(int r, int o, int m, int, bool hasReceiver, bool hasDefender) {
  if (r <= m) return CatchOutcome::Incomplete;
  if (!hasReceiver) return CatchOutcome::Intercepted;
  if (!hasDefender) return CatchOutcome::Complete;
  return r > o + m ? CatchOutcome::Intercepted : CatchOutcome::Complete;
}

// ---- the throw ----

void PassThrower::PassBall(StateManager& thrower, Position position) {
  GameManager& ref = *referee_;
  StateManager* receiver = ref.GetPlayerByPosition(position);
  // Nothing has been changed yet, so the thrower still has the ball.
  if (!receiver) {
    LogWarning("KX: No Receiver found...");
    return;
  }
  RandomSource& rng = *ref.context->random;
  const float L = static_cast<float>(thrower.Level());
  const bool left = thrower.PlayerFacingDirection == FacingDirection::Left;
  // The throw's forward limit is the back of the catchable field, not a fixed depth past the
  // line (the thrower's frame starts at the line and points along his attack).
  const float los = ref.GetCurrentLOS();
  // Turns the field limit into the thrower's frame. With the line at 20, a team attacking right
  // has 20 less room ahead, and one attacking left has 20 more.
  const float maxX = kCatchableX - kThrowMargin - (left ? -los : los);
  const float minX = -kCatchableX + kThrowMargin - (left ? -los : los);
  const Vec2 R = receiver->LocalPosition();
  Vec2 v = receiver->lastMoveDir;
  if (left) v.x = -v.x;
  Vec2 u = rng.InsideUnitCircle();
  // The scatter shrinks with the thrower's level: a radius of 2 at level 0, 1 at level 10.
  float x = std::min(maxX, R.x + u.x * (2 - L / 10));
  float y = R.y + u.y * (2 - L / 10);
  if (v.x != 0 || v.y != 0) {
    const float D = (thrower.LocalPosition() - R).Length();
    // A moving receiver is led further the farther away he is: at a distance of 15 the throw aims
    // 13 units ahead along his last direction.
    const float lead = D < 10 ? 6.f : D < 20 ? 13.f : D < 30 ? 22.f : 30.f;
    x += v.x * lead;
    y += v.y * lead;
    if (std::fabs(y) > field::kSideline) y = y > 0 ? field::kSideline : -field::kSideline;
    const Vec2 u2 = rng.InsideUnitCircle();
    x = std::min(x, maxX) + u2.x * (3 - L / 5);
    y += u2.y * (3 - L / 5);
  }
  const float range = 30 + 2 * L;
  const float dist = (Vec2{x, y} - thrower.LocalPosition()).Length();
  // Excess distance is taken off x alone. At level 5 the range is 40, so a 46-unit throw loses 6
  // from x while y stays.
  if (dist > range) x -= dist - range;
  // The scatter may carry the point over a line; the ball lands where a receiver standing in
  // bounds can catch it.
  x = std::clamp(x, minX, maxX);
  y = std::clamp(y, -kThrowMaxY, kThrowMaxY);
  ref.HandlePassThrown({x, y});
  const std::vector<Vec2> leg{{x - R.x, y - R.y}};
  // The ball takes world-oriented x, so the mirroring for a left-facing thrower is undone here.
  // The leg above stays in the receiver's own frame.
  ref.SetBallForPass({left ? -x : x, y}, thrower);
  ref.SetCurrentBallCarrier(nullptr);
  ref.ui->audio->PlayClip("passClip");
  // His state is cleared first, so the run to the landing point replaces whatever he was doing.
  receiver->ChangeState(nullptr);
  receiver->RunRoute(leg);
  thrower.StopMovementAnims();
  thrower.PlayAnimation("QB_Throw");
  thrower.canPass = false;
  thrower.hasBall = false;
}

namespace {
// The leg is taken by value because the routine resumes after the caller has returned, when a
// reference would dangle.
Routine ReadPass(StateManager* sm, std::vector<Vec2> leg, double wait) {
  co_await WaitSeconds(wait);
  sm->RunRoute(std::move(leg));
}
}  // namespace

// Sends a player to the landing point after a reaction delay. Players who are engaged, blocking or
// under user control carry on as they are.
void PassThrower::PassWasThrown(StateManager& sm, Vec2 point) {
  sm.canPass = false;
  PlayerStateDatabase* db = sm.database();
  const State* s = sm.GetCurrentState();
  if (db && (s == db->engageState || s == db->userControlled || s == db->blockState)) return;
  const Vec2 own = sm.LocalPosition();
  // Compares distances from the line, ignoring their sign. A defender 5 deep with the ball landing
  // 20 deep gets -15, a run backwards.
  std::vector<Vec2> leg{{std::fabs(own.x) - std::fabs(point.x), point.y - own.y}};
  sm.ChangeState(nullptr);
  // Higher levels react sooner: level 6 waits 0.6 seconds, and level 15 or above the minimum of
  // 0.01.
  double wait = 1.0 - sm.Level() / 15.0;
  if (wait <= 0) wait = 0.01;
  wait = std::max(0.01, wait);
  sm.routines().Start("ReadPass", &ReadPass, &sm, std::move(leg), wait);
}

void PassThrower::PassWasCompleted(StateManager& sm) {
  sm.isReceiver = false;
  Referee* ref = sm.referee();
  PlayerStateDatabase* db = sm.database();
  if (!ref || !db) return;
  // The carrier and the user's defender already have their roles. Among the rest, defenders attack
  // and the offense blocks.
  if (&sm == ref->currentControlledDefender || &sm == ref->currentBallCarrier) return;
  if (sm.possession == SideOfBall::Defense) {
    sm.shouldAttack = true;
    sm.ChangeState(db->aiControlled);
  } else {
    sm.ChangeState(db->blockState);
  }
}

// The roles swap after an interception: the defense now blocks and the offense chases. A
// quarterback who is not AI-controlled goes to the user instead.
void PassThrower::PassWasIntercepted(StateManager& sm) {
  sm.isReceiver = false;
  Referee* ref = sm.referee();
  PlayerStateDatabase* db = sm.database();
  if (!ref || !db || &sm == ref->currentBallCarrier) return;
  if (sm.possession == SideOfBall::Defense) {
    sm.ChangeState(db->blockState);
  } else if (sm.PlayerPosition != Position::QB || sm.controller == Controller::AI) {
    sm.shouldAttack = true;
    sm.ChangeState(db->aiControlled);
  } else {
    sm.SetCurrentUserControlledPlayer(true);
    sm.ChangeState(db->userControlled);
  }
}

// ---- the flight ----

void PassBallHandler::HandlePass(float x, float y, int) {
  endPoint = {x, y};
  // The ball must already be at the throw point, since the start is read from its current
  // position.
  startPos = transform().localPosition.xy();
  totalDistance = (startPos - endPoint).Length();
  passing = true;
  arcAmplitude = totalDistance * ballArcFactor;
}

void PassBallHandler::Update() { Step(referee ? referee->FlightDelta() : engine().time().deltaTime); }

void PassBallHandler::Step(float dt) {
  if (!passing) return;
  const FlightStep f = Fly(dt, vBallPassOffset);
  // Reaching the end point without an earlier catch or interception means an incomplete pass.
  if (f.arrived) {
    Incompletion();
    return;
  }
  if (f.before < 0.25f) CompletionCheck();
}

void PassBallHandler::CompletionCheck() {
  const Vec2 w = transform().position().xy();
  if (std::fabs(w.x) > kCatchableX || std::fabs(w.y) > kCatchableY) {
    Incompletion();
    return;
  }
  int O = 0, Dsum = 0;
  StateManager *R = nullptr, *D = nullptr;
  if (physics)
    for (StateManager* p : physics->OverlapCircle(w, completionCheckRadius, playerOnlyMask)) {
      if (!p || !p->ActiveInHierarchy()) continue;
      if (p->possession == SideOfBall::Offense) {
        O += p->Level();
        R = p;
      } else {
        Dsum += p->Level();
        D = p;
      }
    }
  // Nobody is in reach, so the ball flies on and the next step may check again. The draw is made
  // only once, on the first check that finds a player.
  if (!R && !D) return;
  const int m = IncompleteWeight(incompleteModifier, referee ? referee->FlightWeather() : WeatherCondition::clearCalm);
  // The roll spans the offense levels, the incomplete weight and the defense levels added up: 8, 5
  // and 7 give 0 to 20. Without a random source it is 0.
  const int r = random ? random->Int(0, O + m + Dsum) : 0;
  // R is set whenever the result is Complete and D whenever it is Intercepted, because CatchDraw
  // never awards the ball to an absent side.
  switch (CatchDraw(r, O, m, Dsum, R != nullptr, D != nullptr)) {
    case CatchOutcome::Incomplete: Incompletion(); return;
    case CatchOutcome::Complete:
      if (R->isOutOfBounds) {
        Incompletion();
        return;
      }
      passing = false;
      if (referee) referee->PlayFlightClip("catchClip");
      if (referee) referee->HandleCompletedPass(R);
      break;
    case CatchOutcome::Intercepted:
      LogInfo("Pass Intercepted");
      passing = false;
      if (referee) referee->HandleInterception(D);
      break;
  }
  if (gameObject()) gameObject()->SetActive(false);
}

void PassBallHandler::Incompletion() {
  // The ball is stopped and hidden before the referee is told, so nothing here undoes what he does
  // with it next.
  passing = false;
  if (gameObject()) gameObject()->SetActive(false);
  if (referee) referee->HandleIncompletePass();
}

}  // namespace kx
