// The referee: pass and kick outcomes, the kick meters and the returner choice.
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

void GameManager::SetBallForPass(Vec2 throwPoint, StateManager& thrower) {
  if (passBall && lineOfScrimmage) {
    const Vec2 w = thrower.WorldPosition();
    passBall->transform().localPosition = {w.x - lineOfScrimmage->transform().localPosition.x, w.y, 0};
  }
  ++Stats(whoHasPossession).passAttempts;
  if (passBall) passBall->SetActive(true);
  StateManager* qb = GetPlayerByPosition(Position::QB);
  if (pbHandler) pbHandler->HandlePass(throwPoint.x, throwPoint.y, qb ? qb->Level() : 0);
  ui->SetBallCam("PassBall");
}

void GameManager::HandlePassThrown(Vec2 point) {
  const std::vector<StateManager*> players = allPlayersList;
  for (StateManager* p : players)
    if (p->ActiveInHierarchy() && p->possession == SideOfBall::Defense) PassThrower::PassWasThrown(*p, point);
}

void GameManager::HandleCompletedPass(StateManager* r) {
  if (!r) return;
  passWasThrownAndCompleted = true;
  SetCurrentBallCarrier(r);
  ++Stats(r->team).passesCompleted;
  if (r->team == localPlayerTeam) Queue(std::make_shared<PassCompletedEvent>());
  const std::vector<StateManager*> players = allPlayersList;
  for (StateManager* p : players)
    if (p->ActiveInHierarchy()) PassThrower::PassWasCompleted(*p);
}

void GameManager::HandleInterception(StateManager* i) {
  if (!i) return;
  currentDown = 1;
  ++Stats(whoHasPossession).turnovers;
  ++Stats(i->team).interceptions;
  ui->SetAnnouncement("Interception!");
  ui->PlayClip("interceptionClip");
  SetCurrentBallCarrier(i);
  turnoverHappened = true;
  if (PlayerProfile* prof = host->Profile()) {
    if (i->team == localPlayerTeam) {
      prof->IncrementInterceptionsGained();
      Queue(std::make_shared<InterceptionGainedEvent>());
    } else {
      prof->IncrementInterceptionsThrown();
    }
  } else if (i->team == localPlayerTeam) {
    Queue(std::make_shared<InterceptionGainedEvent>());
  }
  const std::vector<StateManager*> players = allPlayersList;
  for (StateManager* p : players)
    if (p->ActiveInHierarchy()) PassThrower::PassWasIntercepted(*p);
}

void GameManager::HandleIncompletePass() {
  ui->SetAnnouncement("Incomplete Pass!");
  StopGameClock();
  StopPlay(false);
  HandleDowns();
}

void GameManager::HideBall() {
  if (passBall) passBall->SetActive(false);
  if (snapBallObject) snapBallObject->SetActive(false);
}

void GameManager::SetKickMeterActive(bool on) {
  if (kickPowerBar) kickPowerBar->SetFill(on);
  ui->SetKickPowerBar(on);
  StateManager* k = GetPlayerByPosition(Position::K);
  if (!k || !kickDirectionMeter) return;
  const bool right = k->PlayerFacingDirection == FacingDirection::Right;
  float x = lineOfScrimmage ? lineOfScrimmage->transform().localPosition.x : currentLOS;
  if (extraPointTry || isFieldGoal || isPlacekick || isPunt) x += right ? -7.f : 7.f;
  kickDirectionMeter->transform().localPosition = {x, 0, 0};
  kickDirectionMeter->transform().localScale = {right ? 0.05f : -0.05f, 0.05f, 1};
  kickDirectionMeter->SetAccuracyViewSlider(k->PlayerFacingDirection);
}

void GameManager::SetKickPower() {
  float power = 0;
  if (kickPowerBar) {
    kickPowerBar->SetFill(false);
    power = kickPowerBar->GetPowerAmount();
  }
  StateManager* k = GetPlayerByPosition(Position::K);
  if (kbHandler) kbHandler->SetKickPower(power, k ? k->Level() : 0);
  ui->SetKickDirectionMeter(true);
  if (kickDirectionMeter) kickDirectionMeter->shouldRotate = true;
  kickPowerSet = true;
}

void GameManager::SetKickDirection() {
  StateManager* k = GetPlayerByPosition(Position::K);
  if (!k) return;
  if (kbHandler && kickDirectionMeter) kbHandler->SetKickDirection(kickDirectionMeter->GetKickAngle());
  if ((isPlacekick || isPunt) && snapBallObject) {
    snapBallObject->SetActive(true);
    snapBallObject->transform().localScale.x = k->PlayerFacingDirection == FacingDirection::Right ? 1.f : -1.f;
  }
  SendClosestCatchToBall();
}

Vec2 GameManager::GetKickEndpoint() const {
  // The one landing point: where the flight ends, in the line marker's frame.
  return kbHandler ? kbHandler->GetKickEndPoint() : Vec2{};
}

const std::vector<StateManager*>& GameManager::ReceivingKRGroup() const {
  const Team* receiving = isKickoff ? whoHasPossession : OtherTeam(whoHasPossession);
  return receiving == homeTeam ? HKRPlayersList : AKRPlayersList;
}

const std::vector<StateManager*>& GameManager::KickingGroup() const {
  const Team* kicking = isKickoff ? OtherTeam(whoHasPossession) : whoHasPossession;
  return kicking == homeTeam ? HKickPlayersList : AKickPlayersList;
}

void GameManager::SendClosestCatchToBall() {
  const Vec2 e = GetKickEndpoint();
  const auto& group = ReceivingKRGroup();
  if (group.empty()) return;
  StateManager* candidate = group.front();
  float best = std::numeric_limits<float>::infinity();
  PlayerStateDatabase* db = context->database;
  for (StateManager* p : group) {
    const Vec2 l = p->LocalPosition();
    const bool right = p->PlayerFacingDirection == FacingDirection::Right;
    const float c = right ? l.x : -l.x;
    const float d = std::hypot(c - e.x, l.y - e.y);
    if (d < best) {
      best = d;
      candidate = p;
    }
    if (db && ((right && c < e.x) || (!right && c > e.x))) p->initialPlayState = db->blockState;
  }
  if (db) candidate->initialPlayState = db->catchKickState;
}

int GameManager::CalculatePuntYards() const {
  return kbHandler ? std::abs(static_cast<int>(std::trunc(kbHandler->GetKickEndPoint().x))) : 0;
}

void GameManager::KickBall() {
  if (isPunt) {
    Stats(whoHasPossession).puntYards += CalculatePuntYards();
    ++Stats(whoHasPossession).punts;
  } else if (isPlacekick) {
    if (isFieldGoal)
      ++Stats(whoHasPossession).fgAttempt;
    else
      ++Stats(whoHasPossession).xpAttempt;
  }
  ui->SetKickPowerBar(false);
  ui->SetKickDirectionMeter(false);
  if (kickDirectionMeter) kickDirectionMeter->shouldRotate = false;
  if (kickBall && !kickBall->activeSelf()) kickBall->SetActive(true);
  if (!clockShouldRun && !isOvertime) clockShouldRun = true;
  if (kbHandler) kbHandler->HandleKick();
  SetCurrentBallCarrier(nullptr);
}

void GameManager::KickNotCaught() {
  if (!inPlay || scoringHappened) return;
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
  if (isPlacekick) {
    ui->SetAnnouncement("Kick by " + KickerName() + " is No Good!");
    if (extraPointTry) {
      StopPlay();
      StartRoutine("HandleXPNoGood", &GameManager::HandleXPNoGood);
    } else {
      isFieldGoal = false;
      turnoverHappened = true;
      StopPlay();
      StartRoutine("HandleFGNoGood", &GameManager::HandleFGNoGood);
    }
  } else if (isPunt) {
    isPunt = false;
    turnoverHappened = true;
    if (kickBall) currentLOS = kickBall->transform().position().x;
    if (std::fabs(currentLOS) > 50) {
      isTouchback = true;
      HandleTouchback();
    }
    SetLOS();
    StopPlay();
    HandleDowns();
    MoveChains();
  } else if (isKickoff) {
    StopPlay();
    currentLOS = 0;  // an untouched kickoff gives the receiving team the ball at midfield
    SetLOS();
    HandleDowns();
  }
}

Routine GameManager::HandleFGNoGood() {
  ui->PlayFGNoGoodAnimation();
  ui->ShowAnimCam(true);
  co_await WaitSeconds(2);
  ui->CleanupActiveAnim();
  ui->ShowAnimCam(false);
  HandleDowns();
}

void GameManager::KickCaught(StateManager* r) {
  if (!r || !inPlay) return;
  ui->SetBallCam(r->gameObject() ? r->gameObject()->name() : "");
  const float wx = r->WorldPosition().x;
  if (std::fabs(wx) > 60) {
    currentLOS = wx;
    HandleTouchback();
    if (isPunt || isPlacekick) turnoverHappened = true;
    SetLOS();
    StopPlay();
    HandleDowns();
    MoveChains();
    return;
  }
  if (isPunt || isPlacekick) turnoverHappened = true;
  if (isKickoff) ++kickoffReturns;
  if (isPunt && r->team == whoHasPossession) {
    r->ChangeState(r->loseEngageState);
    return;
  }
  PlayerStateDatabase* db = context->database;
  if (!db) return;
  for (StateManager* p : ReceivingKRGroup())
    if (p->ActiveInHierarchy() && p->GetCurrentState() != db->blockState && !p->hasBall) p->ChangeState(db->blockState);
  for (StateManager* p : KickingGroup()) {
    if (!p->ActiveInHierarchy()) continue;
    if (p->GetCurrentState() != db->userControlled) p->ChangeState(db->aiControlled);
    p->shouldAttack = true;
  }
}

void GameManager::KickOutOfBounds(float x) {
  if (!inPlay || isPlacekick) return;
  if (isKickoff) {
    currentLOS = x < -5 ? -10.f : x > 5 ? 10.f : x;
    StopPlay();
    SetLOS();
    StartRoutine("HandleKOOOB", &GameManager::HandleKOOOB);
  } else if (isPunt) {
    currentLOS = x;
    isPunt = false;
    turnoverHappened = true;
    if (std::fabs(currentLOS) > 50) {
      isTouchback = true;
      HandleTouchback();
    }
    SetLOS();
    StopPlay();
    HandleDowns();
    MoveChains();
  } else {
    return;
  }
  // The flight is over whichever way the ball left the field.
  if (kbHandler) {
    kbHandler->SetKickingFalse();
    kbHandler->ResetBall();
  }
  if (kickBall) kickBall->SetActive(false);
}

Routine GameManager::HandleKOOOB() {
  ui->PlayPenaltyAnimation();
  ui->ShowAnimCam(true);
  co_await WaitSeconds(2.5);
  ui->ShowAnimCam(false);
  ui->CleanupActiveAnim();
  HandleDowns();
}

}  // namespace kx
