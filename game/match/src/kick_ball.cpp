// Kick meters, the kick ball's flight and the kicking action kinds.
#include "game/match/kick_ball.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "game/match/game_manager.h"
#include "game/match/player_state_database.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"

namespace kx {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.f;
// Returns the unsigned angle in degrees. A zero-length vector has no direction and gives 0, and
// the cosine is clamped because rounding can push it just past 1, where acos returns NaN.
float AngleBetween(Vec2 a, Vec2 b) {
  const float la = a.Length(), lb = b.Length();
  if (la == 0 || lb == 0) return 0;
  const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.f, 1.f);
  return std::acos(c) / kDeg;
}
GameManager* RefereeOf(StateManager& sm) { return dynamic_cast<GameManager*>(sm.referee()); }
}  // namespace

// ---- power bar ----

void KickPowerBar::Fill(float dt) {
  fillAmount += dt;
  // The bar restarts at 0.15 rather than at zero, and whatever dt carried it past maxFill is
  // dropped.
  if (fillAmount >= maxFill) fillAmount = 0.15f;
}

void KickPowerBar::Update() {
  if (shouldFill) Fill(delta ? *delta : engine().time().deltaTime);
}

// ---- direction meter ----

float KickDirectionMeter::AngleAt(double t) const {
  // This is a triangle wave between -m/2 and m/2. With m = 60, a product t * rotateSpeed of 0
  // gives -30, 60 gives 30, 90 gives 0 on the way back, and 120 starts again at -30.
  const double m = maxDirectionArrowAngle;
  const double p = std::fmod(t * rotateSpeed, 2 * m);
  return static_cast<float>(m - std::fabs(p - m) - m / 2);
}

void KickDirectionMeter::Update() {
  // The angle comes from absolute time instead of being accumulated, so the frame rate cannot make
  // the sweep drift.
  if (shouldRotate) arrowAngle = AngleAt(engine().time().time);
}

// Reading the angle also freezes the arrow until shouldRotate is set again. The swing can be
// negative, so it is shifted up by a full turn: -30 is returned as 330.
float KickDirectionMeter::GetKickAngle() {
  shouldRotate = false;
  float a = std::fmod(arrowAngle, 360.f);
  if (a < 0) a += 360;
  return a;
}

void KickDirectionMeter::SetAccuracyViewSlider(FacingDirection facing) {
  // Without an isKickoff callback the field goal target is used.
  Vec2 t = isKickoff && isKickoff() ? initKOUpperTarget : initFGUpperTarget;
  if (facing == FacingDirection::Left) t.x = -t.x;
  const Vec2 p = transform().position().xy();
  const Vec2 u = t - p;
  sliderRotation = AngleBetween({t.x, 0}, u);
  const Vec2 d = Vec2{t.x, -t.y} - p;
  // The slider value is the angle between the line to the target and the line to its mirror image
  // across the x axis, as a share of a full turn: 36 degrees gives 0.1.
  sliderValue = AngleBetween(u, d) / 360.f;
}

Vec2 KickDirectionMeter::GetVectorFromAngle(float degrees) {
  return {std::cos(degrees * kDeg), std::sin(degrees * kDeg)};
}

// ---- kick ball ----

void KickBallHandler::OnEnable() {}

// Must run before SetKickDirection, which adds kickDistance to endPoint.x and so relies on the
// reset to zero here. With base power 40, level 5 and factor 0.8 the distance is (40 + 10) * 0.8 =
// 40, unless maxKickPower is lower.
void KickBallHandler::SetKickPower(float powerFactor, int playerLevel) {
  startPos = LocalPos();
  power = powerFactor;
  kickDistance = std::min(maxKickPower, (baseKickPower + 2.f * static_cast<float>(playerLevel)) * powerFactor);
  endPoint = {0, 0};
}

void KickBallHandler::SetKickDirection(float angle) {
  float x = endPoint.x + kickDistance;
  // Integer division: a wind speed of 7 shifts the kick by 3.
  const int w = (referee ? referee->WindSpeed() : 0) / 2;
  const float s = transform().localScale.x;
  const int wd = referee ? referee->WindDirection() : 0;
  if ((s > 0 && wd == 1) || (s < 0 && wd == 0)) x += static_cast<float>(w);
  else x -= static_cast<float>(w);
  // Even against a strong wind the kick keeps a length of at least 10. For distance 40, wind shift
  // +3, scale 1 and angle 330, the end point is about (37.2, -21.5).
  x = std::max(10.f, x);
  const float c = std::cos(angle * kDeg), sn = std::sin(angle * kDeg);
  endPoint = {x * c * s, x * sn};
}

// Uses the start point and end point left by SetKickPower and SetKickDirection, so both must have
// run. Setting kicking is what lets Step move the ball.
void KickBallHandler::HandleKick() {
  totalDistance = (startPos - endPoint).Length();
  arcAmplitude = (endPoint - LocalPos()).Length() * ballArcFactor;
  kicking = true;
  if (referee) referee->PlayFlightClip("kickBallClip");
}

void KickBallHandler::ResetBall() {
  kicking = false;
  if (vBall) vBall->localPosition = {0, 0, 0};
}

void KickBallHandler::Update() { Step(referee ? referee->FlightDelta() : engine().time().deltaTime); }

void KickBallHandler::Step(float dt) {
  if (!kicking) return;
  const FlightStep f = Fly(dt, vBallKickOffset);
  // The ball has arrived: the catch check runs even when a long frame carried it the whole
  // remaining way in one step.
  if (f.arrived || f.before < 0.5f || (f.next - endPoint).Length() <= 0.01f) Complete();
}

// Settles the kick exactly once, since clearing kicking stops further steps. If several active
// players overlap the ball, the last one in the query result is the catcher; with no physics there
// is no catcher.
void KickBallHandler::Complete() {
  kicking = false;
  StateManager* r = nullptr;
  if (physics)
    for (StateManager* p : physics->OverlapCircle(transform().position().xy(), completionCheckRadius, playerOnlyMask))
      if (p && p->ActiveInHierarchy()) r = p;
  if (referee) {
    if (!r) {
      referee->KickNotCaught();
    } else if (r->isOutOfBounds || std::fabs(r->WorldPosition().y) > field::kSideline) {
      // A catcher standing out of bounds does not catch. A place kick that lands there is
      // simply no good (the referee ignores place kicks leaving the field while they fly,
      // and this flight is over); other kicks left the field at his x.
      if (referee->KickIsPlaceKick()) referee->KickNotCaught();
      else referee->KickOutOfBounds(r->WorldPosition().x);
    } else {
      // The catcher gets his new state before the referee makes him carrier and handles the catch.
      if (PlayerStateDatabase* db = r->database()) r->ChangeState(db->giveControl);
      referee->SetCurrentBallCarrier(r);
      referee->KickCaught(r);
      referee->PlayFlightClip("catchClip");
    }
  }
  if (gameObject()) gameObject()->SetActive(false);
}

// ---- kicking actions ----

namespace actions {

bool KickerApproachBall::Execute(StateManager& sm) {
  // The number drawn here is read later by KickerStart to time an AI kicker's press.
  if (RandomSource* rng = sm.context().random) sm.randomNum = rng->Int(1, 3);
  GameManager* ref = RefereeOf(sm);
  if (!ref || !ref->kickBall) return false;
  Vec2 leg = ref->kickBall->transform().position().xy() - sm.WorldPosition();
  leg.y += yOffset;
  // Route legs are measured along the player's facing, so the world offset is mirrored for a
  // player facing left. CatchKick does the same.
  if (sm.PlayerFacingDirection == FacingDirection::Left) leg.x = -leg.x;
  sm.RunRoute({leg});
  return false;
}

bool StartKickPowerMeter::Execute(StateManager& sm) {
  if (GameManager* ref = RefereeOf(sm)) ref->SetKickMeterActive(start);
  return false;
}

// Two presses make a kick. While kickPowerSet is false a press fixes the power; once it is true a
// press fixes the direction and then hikes the ball, in that order, so the direction is set before
// play starts.
bool KickerStart::Execute(StateManager& sm) {
  GameManager* ref = RefereeOf(sm);
  if (!ref) return false;
  bool press = false;
  if (sm.controller == Controller::AI)
    press = sm.timeInState > 1 && sm.timeInState > static_cast<float>(sm.randomNum / 2);
  else press = sm.context().input && sm.context().input->VirtualButtonDown("Action");
  if (!press) return false;
  if (ref->kickPowerSet) {
    ref->SetKickDirection();
    ref->HikeBall();
  } else {
    ref->SetKickPower();
  }
  return false;
}

bool KickerDelayKickAction::Execute(StateManager& sm) {
  if (sm.timeInState > delayAmount) sm.ChangeState(nextState.get());
  return false;
}

bool KickBall::Execute(StateManager& sm) {
  GameManager* ref = RefereeOf(sm);
  if (!ref) return false;
  ref->KickBall();
  // A human kicker stays under the user's control after the kick, now as the controlled defender.
  // An AI kicker is left as he is.
  if (sm.controller != Controller::AI) {
    ref->currentControlledDefender = &sm;
    sm.SetCurrentUserControlledPlayer(true);
  }
  return false;
}

bool CatchKick::Execute(StateManager& sm) {
  GameManager* ref = RefereeOf(sm);
  if (!ref || !ref->lineOfScrimmage) return false;
  // The landing point the flight uses, in the line marker's frame.
  const Vec2 e = ref->GetKickEndpoint();
  Vec2 target = ref->lineOfScrimmage->transform().position().xy() + e;
  // A kick that would land beyond a goal line is met one unit inside it. Only x is limited; y is
  // taken as it is.
  if (target.x > field::kGoalLine) target.x = field::kGoalLine - 1;
  if (target.x < -field::kGoalLine) target.x = -field::kGoalLine + 1;
  Vec2 leg = target - sm.WorldPosition();
  if (sm.PlayerFacingDirection == FacingDirection::Left) leg.x = -leg.x;
  sm.RunRoute({leg});
  return false;
}

}  // namespace actions

// Registration is per type, so a new kicking action needs its own call here.
void RegisterKickingActionKinds(AssetDatabase& db) {
  RegisterActionKind<actions::KickerApproachBall>(db);
  RegisterActionKind<actions::StartKickPowerMeter>(db);
  RegisterActionKind<actions::KickerStart>(db);
  RegisterActionKind<actions::KickerDelayKickAction>(db);
  RegisterActionKind<actions::KickBall>(db);
  RegisterActionKind<actions::CatchKick>(db);
}

}  // namespace kx
