// The referee: the pass ball's start, the kick meters and the returner choice.
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

void GameManager::PlayFlightClip(const char* clip) { ui->audio->PlayClip(clip); }

// The x stored is measured from the line marker while y is taken as it is: a thrower at world x 12
// with the marker at local x 10 puts the ball at 2. The attempt is counted here, before the
// outcome is known, so interceptions and incompletions count too; HandleCompletedPass adds only
// the completion.
void GameManager::SetBallForPass(Vec2 throwPoint, StateManager& thrower) {
  if (passBall && lineOfScrimmage) {
    const Vec2 w = thrower.WorldPosition();
    passBall->transform().localPosition = {w.x - lineOfScrimmage->transform().localPosition.x, w.y, 0};
  }
  ++Stats(whoHasPossession).passAttempts;
  if (passBall) passBall->SetActive(true);
  StateManager* qb = GetPlayerByPosition(Position::QB);
  // The level passed on is that of the player at QB, whoever the thrower is, and 0 when nobody
  // plays there.
  if (pbHandler) pbHandler->HandlePass(throwPoint.x, throwPoint.y, qb ? qb->Level() : 0);
  ui->cameras->SetBallCam(passBall);
}

void GameManager::HandlePassThrown(Vec2 point) {
  // Looping over a copy keeps the iterators valid if a call ends up changing allPlayersList.
  const std::vector<StateManager*> players = allPlayersList;
  for (StateManager* p : players)
    if (p->ActiveInHierarchy() && p->possession == SideOfBall::Defense) PassThrower::PassWasThrown(*p, point);
}

void GameManager::HideBall() {
  if (passBall) passBall->SetActive(false);
  if (snapBallObject) snapBallObject->SetActive(false);
}

void GameManager::SetKickMeterActive(bool on) {
  if (kickPowerBar) kickPowerBar->SetFill(on);
  ui->display->SetKickPowerBar(on);
  StateManager* k = GetPlayerByPosition(Position::K);
  if (!k || !kickDirectionMeter) return;
  const bool right = k->PlayerFacingDirection == FacingDirection::Right;
  float x = lineOfScrimmage ? lineOfScrimmage->transform().localPosition.x : currentLOS;
  // These kicks are taken from 7 behind the line, and behind depends on the facing: with the line
  // at 20, a kicker facing right gets 13 and one facing left gets 27.
  if (extraPointTry || isFieldGoal() || isPlacekick() || isPunt()) x += right ? -7.f : 7.f;
  kickDirectionMeter->transform().localPosition = {x, 0, 0};
  kickDirectionMeter->transform().localScale = {right ? 0.05f : -0.05f, 0.05f, 1};
  kickDirectionMeter->SetAccuracyViewSlider(k->PlayerFacingDirection);
}

// First half of the kick input. The bar is stopped before it is read, and the direction meter then
// starts to turn for SetKickDirection to sample. With no bar the power is 0.
void GameManager::SetKickPower() {
  float power = 0;
  if (kickPowerBar) {
    kickPowerBar->SetFill(false);
    power = kickPowerBar->GetPowerAmount();
  }
  StateManager* k = GetPlayerByPosition(Position::K);
  if (kbHandler) kbHandler->SetKickPower(power, k ? k->Level() : 0);
  ui->display->SetKickDirectionMeter(true);
  if (kickDirectionMeter) kickDirectionMeter->shouldRotate = true;
  kickPowerSet = true;
}

void GameManager::SetKickDirection() {
  StateManager* k = GetPlayerByPosition(Position::K);
  if (!k) return;
  if (kbHandler && kickDirectionMeter) kbHandler->SetKickDirection(kickDirectionMeter->GetKickAngle());
  if ((isPlacekick() || isPunt()) && snapBallObject) {
    snapBallObject->SetActive(true);
    snapBallObject->transform().localScale.x = k->PlayerFacingDirection == FacingDirection::Right ? 1.f : -1.f;
  }
  // This goes last because it picks the catcher from the landing point held by kbHandler, which
  // has just been given the angle.
  SendClosestCatchToBall();
}

Vec2 GameManager::GetKickEndpoint() const {
  // The one landing point: where the flight ends, in the line marker's frame.
  return kbHandler ? kbHandler->GetKickEndPoint() : Vec2{};
}

// On a kickoff whoHasPossession is already the receiving team; on other kicks it is still the
// kicking team. KickingGroup makes the opposite choice, so the two must change together.
const std::vector<StateManager*>& GameManager::ReceivingKRGroup() const {
  const Team* receiving = isKickoff() ? whoHasPossession : OtherTeam(whoHasPossession);
  return receiving == homeTeam ? HKRPlayersList : AKRPlayersList;
}

const std::vector<StateManager*>& GameManager::KickingGroup() const {
  const Team* kicking = isKickoff() ? OtherTeam(whoHasPossession) : whoHasPossession;
  return kicking == homeTeam ? HKickPlayersList : AKickPlayersList;
}

void GameManager::SendClosestCatchToBall() {
  const Vec2 e = GetKickEndpoint();
  const auto& group = ReceivingKRGroup();
  if (group.empty()) return;
  // The first player is the fallback, so candidate is never left unset even if no distance
  // compares below infinity.
  StateManager* candidate = group.front();
  float best = std::numeric_limits<float>::infinity();
  PlayerStateDatabase* db = context->database;
  for (StateManager* p : group) {
    const Vec2 l = p->LocalPosition();
    const bool right = p->PlayerFacingDirection == FacingDirection::Right;
    // The x of a player facing left is negated before it is compared with the landing point: local
    // x -30 becomes 30, which is 2 away from a landing x of 28 at equal y.
    const float c = right ? l.x : -l.x;
    const float d = std::hypot(c - e.x, l.y - e.y);
    // The strict comparison leaves a tie with the player earlier in the list.
    if (d < best) {
      best = d;
      candidate = p;
    }
    if (db && ((right && c < e.x) || (!right && c > e.x))) p->initialPlayState = db->blockState;
  }
  // Set after the loop so that it overrides any blockState the loop gave the same player.
  if (db) candidate->initialPlayState = db->catchKickState;
}

// The landing point is relative to the line marker, so its x is already the distance gained. The
// fraction and the sign are dropped: 41.8 and -41.8 both give 41.
int GameManager::CalculatePuntYards() const {
  return kbHandler ? std::abs(static_cast<int>(std::trunc(kbHandler->GetKickEndPoint().x))) : 0;
}

void GameManager::KickBall() {
  if (isPunt()) {
    Stats(whoHasPossession).puntYards += CalculatePuntYards();
    ++Stats(whoHasPossession).punts;
  } else if (isPlacekick()) {
    if (isFieldGoal()) ++Stats(whoHasPossession).fgAttempt;
    else ++Stats(whoHasPossession).xpAttempt;
  }
  ui->display->SetKickPowerBar(false);
  ui->display->SetKickDirectionMeter(false);
  if (kickDirectionMeter) kickDirectionMeter->shouldRotate = false;
  if (kickBall && !kickBall->activeSelf()) kickBall->SetActive(true);
  if (!clockShouldRun && !isOvertime) clockShouldRun = true;
  if (kbHandler) kbHandler->HandleKick();
  // Nobody carries the ball while the kick is in flight.
  SetCurrentBallCarrier(nullptr);
}

}  // namespace kx
