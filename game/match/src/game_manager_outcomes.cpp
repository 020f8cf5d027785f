// The referee: what a pass and a kick come to (catches, interceptions, incompletions, kicks
// not caught, caught or out of bounds) and the dead ball that ends a kick.
#include <cmath>

#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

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
  // The turnover is charged to whoHasPossession before the interceptor becomes the carrier; the
  // interception itself is credited through the player's own team.
  ++Stats(whoHasPossession).turnovers;
  ++Stats(i->team).interceptions;
  ui->display->SetAnnouncement("Interception!");
  ui->audio->PlayClip("interceptionClip");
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

// Nothing here moves currentLOS or calls SetLOS or MoveChains, unlike DeadBallAtLine, so the pass
// leaves the line where it was.
void GameManager::HandleIncompletePass() {
  ui->display->SetAnnouncement("Incomplete Pass!");
  StopGameClock();
  StopPlay(false);
  HandleDowns();
}

// Callers set currentLOS, and turnoverHappened if the ball changes hands, before this call,
// because SetLOS and HandleDowns run at once.
void GameManager::DeadBallAtLine() {
  SetLOS();
  StopPlay();
  HandleDowns();
  MoveChains();
}

void GameManager::PuntDeadAt(float x) {
  // The punt is over before the play stops, so the stop keeps the plays selected.
  kick = KickKind::None;
  turnoverHappened = true;
  currentLOS = x;
  // The sign is ignored, so this covers both ends of the field. HandleTouchback has to run before
  // DeadBallAtLine places the line.
  if (std::fabs(currentLOS) > field::kGoalLine) {
    isTouchback = true;
    HandleTouchback();
  }
  DeadBallAtLine();
}

void GameManager::KickNotCaught() {
  // A kick that has already scored, or a play already stopped, must not be ruled on again.
  if (!inPlay || scoringHappened) return;
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
  if (isPlacekick()) {
    ui->display->SetAnnouncement("Kick by " + KickerName() + " is No Good!");
    if (extraPointTry) {
      StopPlay();
      StartRoutine("HandleXPNoGood", &GameManager::HandleXPNoGood);
    } else {
      kick = KickKind::PlaceKick;  // missed: it scores no more
      turnoverHappened = true;
      StopPlay();
      StartRoutine("HandleFGNoGood", &GameManager::HandleFGNoGood);
    }
  } else if (isPunt()) {
    PuntDeadAt(kickBall ? kickBall->transform().position().x : currentLOS);
  } else if (isKickoff()) {
    // turnoverHappened is left alone on a kickoff because the receiving team already has
    // possession.
    StopPlay();
    currentLOS = 0;  // an untouched kickoff gives the receiving team the ball at midfield
    SetLOS();
    HandleDowns();
  }
}

// HandleDowns waits until the animation has had its 2 seconds, so the turnoverHappened set by
// KickNotCaught has to survive until then.
Routine GameManager::HandleFGNoGood() {
  ui->overlays->PlayFGNoGoodAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(2);
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  HandleDowns();
}

void GameManager::KickCaught(StateManager* r) {
  if (!r || !inPlay) return;
  ui->cameras->SetBallCam(r->gameObject());
  const float wx = r->WorldPosition().x;
  // A catch past the end line is dead at once: it ends as a touchback, and no return is counted or
  // set up.
  if (std::fabs(wx) > field::kEndLine) {
    currentLOS = wx;
    HandleTouchback();
    if (isPunt() || isPlacekick()) turnoverHappened = true;
    DeadBallAtLine();
    return;
  }
  if (isPunt() || isPlacekick()) turnoverHappened = true;
  if (isKickoff()) ++kickoffReturns;
  // On a punt whoHasPossession is still the kicking team, so this is one of its own players
  // reaching the ball. No return is set up, though the turnover has already been recorded.
  if (isPunt() && r->team == whoHasPossession) {
    r->ChangeState(r->loseEngageState);
    return;
  }
  PlayerStateDatabase* db = context->database;
  if (!db) return;
  for (StateManager* p : ReceivingKRGroup())
    if (p->ActiveInHierarchy() && p->GetCurrentState() != db->blockState && !p->hasBall) p->ChangeState(db->blockState);
  for (StateManager* p : KickingGroup()) {
    if (!p->ActiveInHierarchy()) continue;
    // The player under user control keeps his state, but he still gets shouldAttack like his
    // teammates.
    if (p->GetCurrentState() != db->userControlled) p->ChangeState(db->aiControlled);
    p->shouldAttack = true;
  }
}

void GameManager::KickOutOfBounds(float x) {
  if (!inPlay || isPlacekick()) return;
  if (isKickoff()) {
    // Past 5 on either side the spot becomes 10 on that side, so 7 and 40 both give 10 and -30
    // gives -10, while 3 stays 3.
    currentLOS = x < -5 ? -10.f : x > 5 ? 10.f : x;
    StopPlay();
    SetLOS();
    StartRoutine("HandleKOOOB", &GameManager::HandleKOOOB);
  } else if (isPunt()) {
    // PuntDeadAt clears kick, so the cleanup below must not depend on the kind of kick.
    PuntDeadAt(x);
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

// As in HandleFGNoGood, the downs are handled only after the animation, here 2.5 seconds; the line
// was already set by KickOutOfBounds.
Routine GameManager::HandleKOOOB() {
  ui->overlays->PlayPenaltyAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(2.5);
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  HandleDowns();
}

}  // namespace kx
