// The referee: downs, line of scrimmage, possession, clocks, penalty and scores.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

namespace {
// Builds a default-constructed event and hands it back as the base pointer Queue takes. Events
// that carry a value, such as the yardage ones in HandleFinalStats, call make_shared themselves.
template <class E>
GameEventPtr Ev() {
  return std::make_shared<E>();
}
}  // namespace

// Puts every active player into his pre-snap state and starts the play clock. The flags cleared
// first belong to the previous play; ScoreTouchdown and BallCarrierTackled read them after a play,
// so they have to last until here.
void GameManager::StartPresnap() {
  ui->audio->StopMusic();
  penaltyHappened = passWasThrownAndCompleted = isTouchback = false;
  // A quarter ends here and not when the clock hits zero: HandleGameClock only stops at 0, so the
  // running play is finished first. A try is still played with no time left, and overtime ignores
  // the clock.
  if (gameClockTimerInSeconds <= 0 && !extraPointTry && !isOvertime) {
    EndQuarter();
    // The break's routine takes over from here; the pre-snap does nothing more.
    return;
  }
  if (!LocalHasBall()) {
    canChangeDefensePlayer = true;
    SetInitialDefenseSelectedPlayer();
  }
  if (isKickoff()) PlayWhistle();
  else ui->audio->PlayGenericClip("hutClip");
  PlayerStateDatabase* db = context->database;
  for (StateManager* p : allPlayersList) {
    if (!p->ActiveInHierarchy()) continue;
    // The quarterback or kicker starts as the carrier, so the carrier is set again before each
    // snap after StopPlay has cleared it.
    if (p->PlayerPosition == Position::QB || p->PlayerPosition == Position::K) SetCurrentBallCarrier(p);
    const Play* play = p->possession == SideOfBall::Offense ? selectedOffensivePlay : selectedDefensivePlay;
    const PlayData* entry = nullptr;
    if (play)
      for (const PlayData& d : play->positions)
        if (d.position == p->PlayerPosition) entry = &d;
    // A position the play does not list keeps the presnapState it already had. If a play lists a
    // position twice, the later entry wins.
    if (entry) {
      // The cast gives null both for an empty entry and for an object that is not a State; either
      // way the database's default is used, and without a database the player gets no state.
      const State* s = dynamic_cast<const State*>(entry->presnapState.get());
      p->presnapState = s ? s : (db ? db->defaultPresnapState : nullptr);
    }
    p->ChangeState(p->presnapState);
  }
  ui->display->SetMobileControls(true);
  StartRoutine("RunPlayClock", &GameManager::RunPlayClock);
}

// Counts down one frame at a time and charges a five-yard penalty when time runs out. HikeBall,
// StartPlay and ResetPlay stop it by this name, so the name given to StartRoutine must stay the
// same.
Routine GameManager::RunPlayClock() {
  float t = gameConfig ? static_cast<float>(gameConfig->playClockTime) : 5;
  while (t > 0) {
    t -= delta;
    if (t <= 0) {
      // Zero makes the display end on 0 and fails the loop test, so one countdown cannot charge
      // two penalties.
      t = 0;
      const bool kickoffPlay = selectedOffensivePlay && selectedOffensivePlay->name() == "Kickoff";
      // On a kickoff whoHasPossession is the receiving team (HandleScoringFinished has already
      // switched it), so the kicking team, which let the time run out, is the other one.
      HandlePenalty(5, kickoffPlay ? OtherTeam(whoHasPossession) : whoHasPossession);
      PlayWhistle();
    }
    // Rounding up shows 4.2 seconds left as 5, and 0 appears only when the time is really gone.
    ui->display->UpdatePlayClock(static_cast<int>(std::ceil(t)));
    co_await NextFrame();
  }
}

void GameManager::HikeBall() {
  // The countdown goes first so that it cannot expire during the snap. StartPlay stops it as well,
  // which covers a play started without this method.
  routines().Stop("RunPlayClock");
  ui->audio->StopGenericAudio();  // cuts the cadence short
  if (!isKickoff()) {
    ui->audio->PlayClip("hikeClip");
    ui->audio->PlayRefereeClip("passClip");
  }
  StartPlay();
}

// Turns the pre-snap into a live play: clock, counters and flags first, then each active player's
// play state. StopPlay is its counterpart.
void GameManager::StartPlay() {
  // The snap of a kickoff does not start the game clock.
  if (!isKickoff()) clockShouldRun = true;
  ui->audio->PlayMusic(LocalHasBall() ? "inPlayOffenseMusic" : "inPlayDefenseMusic");
  inPlay = true;
  ++playsRun;
  if (extraPointTry) ++triesRun;
  // StopPlay subtracts this from the current time to find the longest play.
  playStartTime = engine().time().time;
  canChangeDefensePlayer = false;
  routines().Stop("RunPlayClock");
  // A carrier who left an end zone on an earlier play says nothing about this one.
  for (Endzone* ez : {leftEndzone, rightEndzone})
    if (ez) ez->ResetEZ();
  PlayerStateDatabase* db = context->database;
  // Snapshot: state entries may change the list's players' states but not the list.
  const std::vector<StateManager*> players = allPlayersList;
  for (StateManager* p : players) {
    if (!p->ActiveInHierarchy()) continue;
    p->AnimSetBool("PlayStart", true);
    // The defender under the user's control gets the userControlled state in place of his
    // assignment. Without a database he plays his initialPlayState like the others.
    if (p->possession == SideOfBall::Defense && p == currentControlledDefender && db)
      p->ChangeState(db->userControlled);
    else p->ChangeState(p->initialPlayState);
  }
}

// Ends the live play, hides the kick controls and leaves the active players without a state. It
// can be called twice, or before a snap as HandlePenalty does after an expired play clock. The
// bool argument is not used.
void GameManager::StopPlay(bool) {
  // This must come before inPlay is cleared. A second call finds inPlay false and adds no false
  // duration.
  if (inPlay) longestPlaySeconds = std::max(longestPlaySeconds, engine().time().time - playStartTime);
  inPlay = false;
  kickPowerSet = false;
  ui->display->SetOSI(nullptr, false);
  ui->display->SetKickPowerBar(false);
  ui->display->SetKickDirectionMeter(false);
  if (kickPowerBar) kickPowerBar->SetFill(false);
  if (kickDirectionMeter) kickDirectionMeter->shouldRotate = false;
  ui->display->SetMobileControls(false);
  PlayWhistle();
  // After a kick or a try both sides go back to the first play of their playbooks. A penalty on a
  // placekick is the exception: HandlePenaltyRoutine lines the same kick up again, so the selected
  // plays must survive.
  if (!(penaltyHappened && isPlacekick()) && (isKickoff() || isPlacekick() || isPunt() || extraPointTry)) {
    EndScrimmageKick();
    for (Uprights* u : {leftUprights, rightUprights})
      if (u) u->gameObject()->SetActive(false);
    Team* other = OtherTeam(whoHasPossession);
    if (whoHasPossession && whoHasPossession->playbook && !whoHasPossession->playbook->offensivePlays.empty())
      selectedOffensivePlay = whoHasPossession->playbook->offensivePlays[0].get();
    if (other && other->playbook && !other->playbook->defensivePlays.empty())
      selectedDefensivePlay = other->playbook->defensivePlays[0].get();
  }
  SetCurrentBallCarrier(nullptr);
  ResetPlayerStatesNull();
}

// Each player is cleaned up before his state is taken away. He then stays without a state until
// StartPresnap gives him the next one.
void GameManager::ResetPlayerStatesNull() {
  for (StateManager* p : allPlayersList) {
    if (!p->ActiveInHierarchy()) continue;
    p->ResetPlayerAfterPlay();
    p->ChangeState(nullptr);
  }
}

// Stops the routines that lead up to a snap and closes both selection panels, so that a penalty, a
// safety or the end of the match is not followed by a play choice already under way. Other
// routines keep running.
void GameManager::ResetPlay() {
  routines().Stop("RunPlayClock");
  routines().Stop("StartPlaySelection");
  routines().Stop("HandlePresnapDelay");
  ui->display->SetOffensePlaySelectPanel(false);
  ui->display->SetDefensePlaySelectPanel(false);
}

// Moves the carrier flag from one player to another. The old carrier is cleared before the new one
// is set, so passing the same player again leaves him flagged; null just takes the ball from
// everyone.
void GameManager::SetCurrentBallCarrier(StateManager* p) {
  if (currentBallCarrier) currentBallCarrier->SetIsBallCarrier(false);
  currentBallCarrier = p;
  if (!p) return;
  // When a user-controlled defender gets the ball, as on an interception, control moves to him and
  // the former defender is released, so two defenders are never selected at once.
  if (p->possession == SideOfBall::Defense && p->controller == Controller::Player1) {
    if (currentControlledDefender && currentControlledDefender != p)
      currentControlledDefender->SetCurrentUserControlledPlayer(false);
    currentControlledDefender = p;
    p->SetCurrentUserControlledPlayer(true);
  }
  p->SetIsBallCarrier(true);
  if (!isPlacekick() && !isKickoff() && !isPunt()) ui->cameras->SetBallCam(p->gameObject());
}

// Ends a play by a tackle: reads the gain, stops the play, books the statistics, moves the line
// and then passes on to HandleDowns, directly or after the sack animation. The position, facing
// and play type are read before StopPlay because its resets may change them.
void GameManager::BallCarrierTackled(StateManager* c, StateManager* tackler) {
  if (!c) return;
  const Team* carrierTeam = c->team;
  // The distance past the line is the carrier's x in his group's frame, which the group's
  // scale already mirrors for a team attacking -x.
  const float g = c->LocalPosition().x;
  const bool faceLeft = c->PlayerFacingDirection == FacingDirection::Left;
  // The play that ran, read before StopPlay puts the playbook's first plays back after a
  // kick or a try.
  const PlayType type = selectedOffensivePlay ? selectedOffensivePlay->playType : PlayType::Special;
  StopPlay();
  // Statistics use whole yards cut toward zero, while the line moves by the exact distance. A gain
  // of 6.9 is booked as 6, and a loss of 0.6 as 0, though it still counts as a tackle for loss.
  const int gi = static_cast<int>(std::trunc(g));
  bool sack = false;
  // A carrier from the defence, such as an interceptor, books no offensive yards. For the offence
  // the touchback flag is cleared, so being downed behind its own goal line is a real safety.
  if (c->possession == SideOfBall::Offense) {
    isTouchback = false;
    Team* defending = OtherTeam(whoHasPossession);
    if (g < 0) ++Stats(defending).tacklesForLoss;
    GameStatsContainer& cs = Stats(carrierTeam);
    bool counted = true;
    if (type == PlayType::Pass && passWasThrownAndCompleted) {
      cs.passingYards += gi;
    } else if (type == PlayType::Pass) {
      ++Stats(whoHasPossession).rushingAttempts;
      cs.rushingYards += gi;
    } else if (type == PlayType::Run) {
      ++cs.rushingAttempts;
      cs.rushingYards += gi;
    } else {
      // Special plays leave the offensive totals alone.
      counted = false;
    }
    if (counted) cs.totalOffensiveYardsGained += gi;
    sack = c->PlayerPosition == Position::QB && g < 0;
    if (sack) {
      // The sack overlay shows the tackler first (defence) and the quarterback second.
      ui->overlays->SetOverlaySkinColor(HomeAway::Away, c->playerData.c);
      if (tackler) ui->overlays->SetOverlaySkinColor(HomeAway::Home, tackler->playerData.c);
    }
  }
  // World yards: the group frame's x, turned by the group's mirroring.
  const float worldYards = faceLeft ? -g : g;
  // MoveLOS may score a safety, which sets scoringHappened and starts its own routine. Comparing
  // the flag before and after keeps the sack animation from starting on top of it. The sack itself
  // is still counted.
  const bool wasScoring = scoringHappened;
  // Take a gain of 7 from the line at 20. Facing right the line goes to 27; facing left worldYards
  // is -7 and the line goes to 13. The statistics get +7 in both cases.
  MoveLOS(worldYards, carrierTeam);
  if (sack) {
    ++Stats(OtherTeam(whoHasPossession)).qbSacks;
    if (scoringHappened == wasScoring) QBSack();
  } else {
    HandleDowns();
  }
}

void GameManager::QBSack() {
  ui->display->SetAnnouncement("QB Sacked!");
  StartRoutine("HandleQBSacked", &GameManager::HandleQBSacked);
}

// Holds the next down back until the overlay has run for three seconds. HandleDowns stops all
// routines, so it comes last, after the camera and overlay have been restored.
Routine GameManager::HandleQBSacked() {
  ui->overlays->PlayQBSackAnimation(BigPalette(OtherTeam(whoHasPossession)), BigPalette(whoHasPossession));
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(3);
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  HandleDowns();
}

void GameManager::MoveLOS(float yards) { MoveLOS(yards, nullptr); }

// currentLOS is a signed position with 0 at midfield. Going beyond either goal line is scored as a
// safety or, if isTouchback is set, turned into a touchback by ScoreSafety.
void GameManager::MoveLOS(float yards, const Team* downedTeam) {
  currentLOS += yards;
  if (std::fabs(currentLOS) > field::kGoalLine) {
    // The safety goes to the opponent of the team whose carrier was downed, which is not
    // always the team that had the ball at the snap (an interception or a punt return).
    Team* scoring = downedTeam ? OtherTeam(downedTeam) : OtherTeam(whoHasPossession);
    ScoreSafety(scoring);
  }
}

// A try is placed at 48 on the side its team attacks: -48 for a team going left, otherwise 48.
// Only the marker moves; the chains have their own MoveChains.
void GameManager::SetLOS() {
  if (extraPointTry)
    currentLOS = whoHasPossession && whoHasPossession->direction == FacingDirection::Left ? -48.f : 48.f;
  if (lineOfScrimmage) lineOfScrimmage->transform().localPosition = {currentLOS, 0, 0};
}

// Decides what follows a finished play. The order matters: a score has its own routine and is left
// alone, a try ends whatever happened in it, and a turnover goes before the counting of downs.
void GameManager::HandleDowns() {
  if (scoringHappened) return;
  StopAllRoutines();
  if (extraPointTry) {
    StartRoutine("HandleXPNoGood", &GameManager::HandleXPNoGood);
  } else if (turnoverHappened) {
    turnoverHappened = false;
    currentDown = 1;
    PossessionChange();
    MoveChains();
  } else {
    // The return's end is the receiving team's first down. Moving the chains to the new line first
    // means CheckForFirstDown measures zero yards and awards nothing.
    if (isKickoff()) {
      currentDown = 1;
      EndKickoff();
      MoveChains();
    } else {
      // The down is raised before the distance is checked, so a conversion on fourth down reaches
      // FirstDownEarned as 5, the value it tests for.
      ++currentDown;
    }
    CheckForFirstDown();
    // A successful check has put the down back to 1, so a value of 5 here means the fourth try
    // fell short.
    if (currentDown > 4) {
      currentDown = 1;
      ui->display->SetAnnouncement("Turnover on Downs!");
      PossessionChange();
      // The chains take their direction from whoHasPossession, so they move after the change of
      // possession.
      MoveChains();
    } else if (!gameOver) {
      StartRoutine("HandlePresnapDelay", &GameManager::HandlePresnapDelay);
    }
    SetDownMarker();
  }
  ui->display->UpdateCurrentDown(currentDown);
}

// The sign of the chains' scale holds the direction of attack. Chains at 12 pointing right and a
// line at 22.5 give 10.5, a first down; pointing left, chains at -5 need the line at -15 or less.
void GameManager::CheckForFirstDown() {
  if (!chains) return;
  const float cx = chains->transform().localPosition.x;
  const bool positive = chains->transform().localScale.x > 0;
  if ((positive && currentLOS - cx >= 10) || (!positive && currentLOS - cx <= -10)) FirstDownEarned();
}

void GameManager::FirstDownEarned() {
  ui->display->SetAnnouncement("First Down!");
  MoveChains();
  if (LocalHasBall()) {
    // This must be read before the down is set to 1 below, or the fourth-down event would never be
    // sent.
    if (currentDown == 5) Queue(Ev<FourthDownConversionEvent>());
    Queue(Ev<FirstDownEvent>());
  }
  ++Stats(whoHasPossession).firstDowns;
  currentDown = 1;
}

// Starts a new set of ten yards at the current line. Both currentLOS and whoHasPossession must be
// up to date before the call.
void GameManager::MoveChains() {
  if (!chains) return;
  chains->transform().localPosition.x = currentLOS;
  chains->transform().localScale.x = AttacksRight(whoHasPossession) ? 1.f : -1.f;
}

// Mirrors the chains about midfield: at 20 pointing right they become -20 pointing left. The yards
// to gain stay the same only if currentLOS is mirrored too.
void GameManager::FlipChains() {
  if (!chains) return;
  chains->transform().localPosition.x = -chains->transform().localPosition.x;
  chains->transform().localScale.x = -chains->transform().localScale.x;
}

// Hands the ball to the other team. In overtime it also decides the match: at this point
// whoHasPossession is still the team whose series has just ended.
void GameManager::PossessionChange() {
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
  if (isOvertime) {
    // Both teams have now had the ball. Different scores end the match; at 7 to 7 quarter 5
    // becomes 6, and the team that had the ball last is recorded as first in the new period.
    if (whoHasPossession != hasPossessionFirstInOT) {
      if (homeScore != awayScore) {
        GameOver();
        return;
      }
      hasPossessionFirstInOT = whoHasPossession;
      ++currentQuarter;
      UpdateQuarterUI();
      OvertimeSetup();
      return;
    }
    // The second overtime series starts from a fixed spot, wherever the first one ended.
    currentLOS = 25;
  }
  whoHasPossession = OtherTeam(whoHasPossession);
  // The new possession starts clean: a turnover flag left by the play that ended the last one
  // (an interception downed for a safety, say) would end this one after its first play.
  turnoverHappened = false;
  // The direction has to be settled before SetFacingDirections is called.
  if (isOvertime) homeFacingRight = whoHasPossession == homeTeam;
  ui->cameras->SetBallCam(lineOfScrimmage);
  SetFacingDirections();
  StartRoutine("HandlePossessionChange", &GameManager::HandlePossessionChange);
}

Routine GameManager::HandlePossessionChange() {
  ui->display->SetScoreboardPanel(true);
  currentDown = 1;
  SetDownMarker();
  SetupPossessionPlayerParentGroups();
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  StartRoutine("HandlePresnapDelay", &GameManager::HandlePresnapDelay);
}

Routine GameManager::HandlePresnapDelay() {
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  ui->display->SetScoreboardPanel(false);
  StartRoutine("StartPlaySelection", &GameManager::StartPlaySelection);
}

// Takes one frame off the clock. At zero it stops there and raises quarterEnded, but leaves the
// play alone; the early return then keeps this from happening twice.
void GameManager::HandleGameClock() {
  if (!clockShouldRun || isOvertime || gameClockTimerInSeconds <= 0) return;
  gameClockTimerInSeconds -= delta;
  if (gameClockTimerInSeconds <= 0) {
    gameClockTimerInSeconds = 0;
    clockShouldRun = false;
    quarterEnded = true;
  }
  ui->display->UpdateGameClock(gameClockTimerInSeconds);
}

void GameManager::StopGameClock() {
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
}

void GameManager::HandlePenalty(float yards, Team* t) {
  // This is set before StopPlay, which reads it to keep the selected plays of a penalised
  // placekick.
  penaltyHappened = true;
  // A penalty stops the clock even under the running-clock rule, unlike StopGameClock.
  clockShouldRun = false;
  ++Stats(t).penalties;
  Stats(t).penaltyYards += static_cast<int>(yards);
  ui->display->SetAnnouncement("Penalty!");
  StopPlay();
  ResetPlay();
  // The penalty pushes the team back against its own direction. With the line at 20, five yards
  // put it at 15 for a team attacking right and at 25 for one attacking left.
  const float y = AttacksRight(t) ? -yards : yards;
  if (std::fabs(currentLOS + y) > field::kGoalLine) {
    // A safety on a penalty is never a touchback: the flag from the last play must not turn
    // it into one, or the match would stop with nobody starting the next play.
    isTouchback = false;
    ScoreSafety(OtherTeam(t));
    return;
  }
  MoveLOS(y);
  StartRoutine("HandlePenaltyRoutine", &GameManager::HandlePenaltyRoutine);
}

// Goes back to the same situation after the overlay: kicks are set up again and other plays return
// to the play choice. currentDown is untouched, so the down is repeated.
Routine GameManager::HandlePenaltyRoutine() {
  ui->overlays->PlayPenaltyAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(2.5);
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  if (isKickoff()) {
    SetLOS();
    SetupKickoff();
  } else if (isPlacekick()) {
    SetLOS();
    StartPresnap();
  } else {
    StartRoutine("StartPlaySelection", &GameManager::StartPlaySelection);
  }
}

// Brings the ball out to 30 on the side where it crossed the goal line. A line between the goal
// lines is left where it is.
void GameManager::HandleTouchback() {
  ui->display->SetAnnouncement("Touchback!");
  if (currentLOS > field::kGoalLine) currentLOS = 30;
  else if (currentLOS < -field::kGoalLine) currentLOS = -30;
}

void GameManager::PlayWhistle() {
  ui->audio->StopGenericAudio();
  ui->audio->PlayClip("whistleClip");
}

// ---------------------------------------------------------------------------------------
// Scoring

std::string GameManager::KickerName() const {
  StateManager* k = GetPlayerByPosition(Position::K);
  return k ? k->playerData.n : std::string();
}

// Handles touchdowns and two-point tries alike; extraPointTry chooses the points, the tally and
// the routine that follows. The guards keep a second call from scoring again while the first score
// is being settled.
void GameManager::ScoreTouchdown(StateManager* p) {
  if (!p || scoringHappened || gameOver) return;
  Team* t = const_cast<Team*>(p->team);
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
  EndKickoff();
  ui->display->SetAnnouncement(extraPointTry ? "2-Point try is good!" : "Touchdown! Scored by " + p->playerData.n);
  ui->audio->PlayClip("touchdownClip");
  StopAllRoutines();
  // A two-point try counts by the play that ran; StopPlay puts the playbook's first play back.
  const Play* ran = selectedOffensivePlay;
  StopPlay();
  // A defender or returner may have scored. His team takes possession, so the try is theirs and
  // the kickoff afterwards goes to the opponent.
  if (t != whoHasPossession) whoHasPossession = t;
  currentDown = 1;
  SetCurrentBallCarrier(nullptr);
  const int points = extraPointTry ? (gameConfig ? gameConfig->twoPointTryValue : 2)
                                   : (gameConfig ? gameConfig->touchdownValue : 6);
  Stats(t).score += points;
  AddScore(t, points);
  const bool local = t == localPlayerTeam;
  ++(extraPointTry ? Tally(t).twoPointTries : Tally(t).touchdowns);
  if (!extraPointTry && local) {
    if (PlayerProfile* prof = host->Profile()) prof->IncrementTouchdownsScored();
    Queue(Ev<TouchdownScoredEvent>());
  }
  // A score after a turnover is no credit to the offence's play, so only the points and the
  // touchdown tally count.
  if (!turnoverHappened && ran) {
    const int y = static_cast<int>(std::trunc(field::kGoalLine - std::fabs(currentLOS)));
    GameStatsContainer& s = Stats(t);
    switch (ran->playType) {
      case PlayType::Run:
        if (local && !extraPointTry) Queue(Ev<RushingTouchdownEvent>());
        ++s.rushingTouchdowns, ++s.rushingAttempts, s.rushingYards += y, s.totalOffensiveYardsGained += y;
        break;
      case PlayType::Pass:
        if (passWasThrownAndCompleted) {
          if (local && !extraPointTry) Queue(Ev<PassingTouchdownEvent>());
          ++s.passingTouchdowns, s.passingYards += y, s.totalOffensiveYardsGained += y;
        } else {
          ++s.rushingTouchdowns, ++s.rushingAttempts, s.rushingYards += y, s.totalOffensiveYardsGained += y;
        }
        break;
      case PlayType::Special: break;
    }
  }
  turnoverHappened = false;
  ui->overlays->SetOverlaySkinColor(HomeAway::Home, p->playerData.c);  // the scorer leads the overlay
  if (extraPointTry) StartRoutine("HandleFGMade", &GameManager::HandleFGMade);
  else StartRoutine("HandleScoreTouchdown", &GameManager::HandleScoreTouchdown, t);
}

// From here on the next play is a try. The flag is set after ScoreTouchdown has used its old value
// to tell a touchdown from a two-point try.
Routine GameManager::HandleScoreTouchdown(Team* t) {
  extraPointTry = true;
  ui->overlays->PlayTouchdownSequence(BigPalette(t), BigPalette(OtherTeam(t)));
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(4);
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  ui->display->UpdateScores(homeScore, awayScore);
  ui->display->SetScoreboardPanel(true);
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  ui->display->SetScoreboardPanel(false);
  PrepareNextPlay();
}

// Counts a kicked try, and only while a try is on. The kicking state and the ball are put away
// here; HandleScoringFinished later clears extraPointTry.
void GameManager::ScoreXP(const Team* t) {
  if (!extraPointTry || !t || gameOver) return;
  if (!(gameConfig && gameConfig->runningClock)) clockShouldRun = false;
  StopAllRoutines();
  ++Stats(whoHasPossession).xpMade;
  ui->display->SetAnnouncement("Kick by " + KickerName() + " is good!");
  SetCurrentBallCarrier(nullptr);
  ResetPlayerStatesNull();
  AddScore(t, 1);
  if (kbHandler) kbHandler->SetKickingFalse();
  if (kickBall) kickBall->SetActive(false);
  StartRoutine("HandleFGMade", &GameManager::HandleFGMade);
}

void GameManager::ScoreFieldGoal(const Team* t) {
  if (!isFieldGoal() || !t || gameOver) return;
  StopAllRoutines();
  ++Stats(whoHasPossession).fgMade;
  const int L = static_cast<int>(std::trunc(currentLOS));
  // The kick's length grows with the distance to the goal attacked: a line at 30 going right and
  // one at -30 going left both give 37.
  const int distance = AttacksRight(t) ? 67 - L : 67 + L;
  GameStatsContainer& s = Stats(t);
  s.longFG = std::max(s.longFG, distance);
  ui->display->SetAnnouncement("Kick by " + KickerName() + " is good!");
  SetCurrentBallCarrier(nullptr);
  ResetPlayerStatesNull();
  AddScore(t, 3);
  if (t == localPlayerTeam) Queue(Ev<MadeFieldGoalEvent>());
  if (kbHandler) kbHandler->SetKickingFalse();
  if (kickBall) kickBall->SetActive(false);
  inPlay = false;
  StartRoutine("HandleFGMade", &GameManager::HandleFGMade);
}

// Serves field goals, kicked tries and two-point tries, which all continue in
// HandleScoringFinished.
Routine GameManager::HandleFGMade() {
  ui->overlays->PlayFGGoodAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(2);
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  StartRoutine("HandleScoringFinished", &GameManager::HandleScoringFinished);
}

Routine GameManager::HandleXPNoGood() {
  ui->overlays->PlayFGNoGoodAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(3);
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  StartRoutine("HandleScoringFinished", &GameManager::HandleScoringFinished);
}

// The common end of field goals, tries good or missed, and overtime safeties. It shows the score,
// then sets up a kickoff or, in overtime, the next series.
Routine GameManager::HandleScoringFinished() {
  ui->display->UpdateScores(homeScore, awayScore);
  ui->display->SetScoreboardPanel(true);
  extraPointTry = false;
  // While this is set, HandleDowns and ScoreTouchdown do nothing, so a late tackle or score cannot
  // start a second sequence during the pause.
  scoringHappened = true;
  EndScrimmageKick();
  StopPlay();
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  scoringHappened = false;
  if (isOvertime) {
    // Overtime has no kickoff. PossessionChange may end the match here, so gameOver is tested
    // before the chains are moved.
    PossessionChange();
    if (!gameOver && chains) {
      // The new series starts at the overtime spot; the chains go with it.
      MoveChains();
    }
    ui->display->SetScoreboardPanel(false);
    co_return;
  }
  // The team that scored or tried kicks off, and possession already belongs to the receiver.
  whoHasPossession = OtherTeam(whoHasPossession);
  PlayKickoffOverlay();
  ui->cameras->ShowAnimCam(true);
  currentLOS = gameConfig ? gameConfig->kickoffLOS : 15;
  ui->display->SetScoreboardPanel(false);
  co_await WaitSeconds(4);
  inPlay = false;
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  SetupKickoff();
}

void GameManager::ScoreSafety(Team* s) {
  if (gameOver) return;
  StopAllRoutines();
  // A sack or penalty overlay may still be showing, and its routine has just been stopped, so it
  // has to be taken down here.
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  StopPlay();
  ResetPlay();
  // A touchback gives no points and starts no routine. The caller carries on: BallCarrierTackled
  // goes to HandleDowns with the line at 30 or -30.
  if (isTouchback) {
    HandleTouchback();
    return;
  }
  ui->display->SetAnnouncement("Safety!");
  scoringHappened = true;
  AddScore(s, 2);
  ++Tally(s).safeties;
  ui->display->UpdateScores(homeScore, awayScore);
  turnoverHappened = false;
  // Overtime, from quarter 5 on, has no free kick after a safety and goes straight to the change
  // of possession.
  if (currentQuarter < 5) StartRoutine("HandleSafetyRoutine", &GameManager::HandleSafetyRoutine, s);
  else StartRoutine("HandleScoringFinished", &GameManager::HandleScoringFinished);
}

Routine GameManager::HandleSafetyRoutine(Team* scoring) {
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  ui->overlays->PlaySafetyAnimation();
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  ui->cameras->ShowAnimCam(false);
  ui->overlays->CleanupActiveAnim();
  co_await WaitSeconds(gameConfig ? gameConfig->presnapDelay : 1.5);
  // The team that gave up the points kicks; that is not always the team that had the ball at
  // the snap (an interceptor or a returner downed in his own end zone).
  whoHasPossession = scoring;
  scoringHappened = false;
  currentLOS = gameConfig ? gameConfig->kickoffLOS : 15;
  SetupKickoff();
}

// ---------------------------------------------------------------------------------------
// End of the match

void GameManager::GameOver() {
  if (gameOver) return;
  gameOver = true;
  // Everything pending is stopped before the champion's routine is started below, or that routine
  // would be stopped too.
  StopAllRoutines();
  ResetPlay();
  ui->display->SetScoreboardPanel(false);
  ui->display->SetOffensePlaySelectPanel(false);
  ui->display->SetDefensePlaySelectPanel(false);
  ResetPlayerStatesNull();
  Team* winner = homeScore > awayScore ? homeTeam : awayTeam;
  PlayFinalResultAnimations(winner);
  bool champ = false;
  if (isChampionshipGame && winner == localPlayerTeam) {
    // The celebration calls HandleFinalStats when it ends, so the final figures are settled once,
    // either there or directly below.
    StartRoutine("HandleEmberCupChampionAnimation", &GameManager::HandleEmberCupChampionAnimation, winner);
    champ = true;
  }
  if (!champ) HandleFinalStats();
  Queue(Ev<GameOverEvent>());
}

void GameManager::PlayFinalResultAnimations(Team* w) {
  for (StateManager* p : allPlayersList)
    if (p->ActiveInHierarchy() && p->team == w) p->PlayAnimation(Rng().Int(0, 2) == 0 ? "VictoryA" : "VictoryB");
}

Routine GameManager::HandleEmberCupChampionAnimation(Team* w) {
  ui->display->SetScoreboardPanel(false);
  ui->overlays->PlayEmberCupChampionAnimation(BigPalette(w), BigPalette(OtherTeam(w)));
  ui->cameras->ShowAnimCam(true);
  co_await WaitSeconds(10);
  ui->overlays->CleanupActiveAnim();
  ui->cameras->ShowAnimCam(false);
  HandleFinalStats();
}

// Settles the match for the local player: events, profile, season, rewards and the final screen.
void GameManager::HandleFinalStats() {
  GameStatsContainer& s = Stats(localPlayerTeam);
  const int own = localPlayerTeam == homeTeam ? homeScore : awayScore;
  const int opp = localPlayerTeam == homeTeam ? awayScore : homeScore;
  Queue(std::make_shared<PassingYardsGainedEvent>(s.passingYards));
  Queue(std::make_shared<RushingYardsGainedEvent>(s.rushingYards));
  Queue(std::make_shared<RushingTouchdownsInGameEvent>(s.rushingTouchdowns));
  Queue(std::make_shared<PassingTouchdownsInGameEvent>(s.passingTouchdowns));
  // The points go into the container before it is passed to the season and the profile, which
  // would otherwise get it without them.
  s.pointsFor = own;
  s.pointsAllowed = opp;
  PlayerProfile* prof = host->Profile();
  if (prof) {
    prof->AddPointsFor(own);
    prof->AddPointsAllowed(opp);
  }
  if (gameType == GameType::SeasonMode) host->SeasonAddStats(s);
  if (s.punts == 0) Queue(Ev<NoPuntsInAGameEvent>());
  if (s.turnovers == 0) Queue(Ev<NoTurnoversInGameEvent>());
  // Stands in when no configuration is set. It is a local of its own so that the reference below
  // stays valid to the end of the method.
  const GameConfiguration defaults;
  const GameConfiguration& r = gameConfig ? *gameConfig : defaults;
  int E, C, T = 0;
  if (own < opp) {
    E = r.losingExp;
    C = r.loseCredits;
    if (gameType == GameType::SeasonMode) host->SeasonModeGameResult(false);
    ui->audio->PlayMusic("loseMusic");
  } else {
    E = r.winExp;
    C = r.winCredits;
    switch (gameType) {
      case GameType::Multiplayer:
        // Trophies change only on a multiplayer win; in the other cases T stays 0.
        T = r.winTrophies - r.loseTrophies;
        if (prof) prof->IncrementOnlineGamesWon();
        break;
      case GameType::SeasonMode: host->SeasonModeGameResult(true); break;
      case GameType::Exhibition:
        if (prof) prof->IncrementLocalGamesWon();
        break;
      case GameType::FriendlyChallenge: break;
    }
    ui->audio->PlayMusic("winMusic");
    Queue(Ev<WinGameEvent>());
  }
  if (prof) {
    const int L = static_cast<int>(prof->GetCurrentLeague());
    prof->HandleFinalGameStats(s);
    prof->AddExperience(E * (bonusMultiplier + 1));
    // With a bonusMultiplier of 1 and a league value of 2, 100 credits become 100 * 2 * 3 = 600.
    // Experience takes only the bonus, so 100 becomes 200.
    prof->IncrementCredits(C * (bonusMultiplier + 1) * (L + 1));
    prof->IncrementTrophies(T);
  }
  // Saving follows all the profile's changes, so the stored profile includes the rewards.
  host->SavePlayerProfile();
  if (prof) host->SetAllStatistics(*prof);
  if (homeTeam && awayTeam) ui->display->SetGameOverScreen(*homeTeam, homeScore, *awayTeam, awayScore);
}

void GameManager::EndGame() {
  // Leaving twice (a set-up failure, then the box score's button) loads the menu once.
  if (gameEnded) return;
  // Set before the host is called, so a repeated call returns at once. Unlike GameOver, this pays
  // no rewards and settles no statistics.
  gameEnded = true;
  StopAllRoutines();
  if (fxPlaying != 999) ui->effects->StopWeatherEffect(fxPlaying);
  host->ReturnToMainMenu();
}

}  // namespace kx
