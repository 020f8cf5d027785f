// Downs, the line, tackles, the clock and the delay-of-game penalty.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/match/actions.h"
#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

// The chains stay where the series began while the line moves. From -20 to -10 is exactly 10 yards
// and enough for a first down. At -10.4 only 9.6 are gained, so second down becomes third. The
// cases attacking -x mirror this with 20, 10 and 10.4.
TEST_F(RefereeTest, FirstDownsNeedTenYardsPastTheChainsInTheAttackingDirection) {
  struct Case {
    bool right;
    float chains, los;
    int down;
  } cases[] = {{true, -20, -10, 1}, {true, -20, -10.4f, 3}, {false, 20, 10, 1}, {false, 20, 10.4f, 3}};
  for (const Case& c : cases) {
    Possess(&local, c.right, c.chains);
    RefereeTestAccess(*ref).currentDown() = 2;
    ref->currentLOS = c.los;
    ref->HandleDowns();
    EXPECT_EQ(ref->GetCurrentDown(), c.down) << c.los;
  }
}

TEST_F(RefereeTest, AFourthDownConversionQueuesBothEventsAndAFailureTurnsTheBallOver) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).currentDown() = 4;
  ref->currentLOS = 12;
  ref->HandleDowns();
  // The order matters: the conversion is queued before the first down that it brings. The list is
  // compared before the second half, which would run on the same host.
  EXPECT_EQ(host.EventNames(), (std::vector<std::string>{"KX.FourthDownConversionEvent", "KX.FirstDownEvent"}));
  // The first half reset the down and moved the chains, so possession, line and down are set again
  // before the failed try.
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).currentDown() = 4;
  ref->currentLOS = 5;
  ref->HandleDowns();
  EXPECT_EQ(ui.lastAnnouncement, "Turnover on Downs!");
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_EQ(ref->GetCurrentDown(), 1);
  EXPECT_FLOAT_EQ(ref->chains->transform().localPosition.x, 5);
  // The opponent attacks -x after the turnover, so the chains are mirrored as well as moved to the
  // new line at 5.
  EXPECT_FLOAT_EQ(ref->chains->transform().localScale.x, -1);
}

// A gain of 3.9 counts as 3 yards in the statistics, while the line keeps the fraction. A
// completed pass adds passing yards and no rushing attempt. The quarterback downed 7 yards back
// without a completion counts as a rush for -7 and gives the defence both a tackle for loss and a
// sack.
TEST_F(RefereeTest, TacklesCountYardsByPlayTypeAndMoveTheLineInWorldYards) {
  struct Case {
    const char* play;
    bool completed;
    Position carrier;
    float gain;
    int rush, rushYards, passYards, tfl, sacks;
  } cases[] = {{"HB Dive", false, Position::RB, 3.9f, 1, 3, 0, 0, 0},
               {"Slants", true, Position::WR1, 12, 0, 0, 12, 0, 0},
               {"Slants", false, Position::QB, -7, 1, -7, 0, 1, 1}};
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      SCOPED_TRACE(std::string(c.play) + (right ? " right" : " left"));
      // All six runs share one referee, so the totals of the previous run must go before this one
      // is counted.
      ref->Stats(&local).ClearStats();
      ref->Stats(&opponent).ClearStats();
      Possess(&local, right, 0);
      RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed(c.play);
      RefereeTestAccess(*ref).passWasThrownAndCompleted() = c.completed;
      StateManager* p = Player(c.carrier);
      ASSERT_TRUE(p);
      p->SetLocalPosition({c.gain, 0});
      ref->inPlay = true;
      ref->BallCarrierTackled(p, nullptr);
      const GameStatsContainer& s = ref->Stats(&local);
      EXPECT_EQ(s.rushingAttempts, c.rush);
      EXPECT_EQ(s.rushingYards, c.rushYards);
      EXPECT_EQ(s.passingYards, c.passYards);
      EXPECT_EQ(s.totalOffensiveYardsGained, c.rushYards + c.passYards);
      EXPECT_EQ(ref->Stats(&opponent).tacklesForLoss, c.tfl);
      EXPECT_EQ(ref->Stats(&opponent).qbSacks, c.sacks);
      // The gain is local to the attacking direction but the line is a world position, so a gain
      // of 12 toward -x puts it at -12.
      EXPECT_FLOAT_EQ(ref->currentLOS, right ? c.gain : -c.gain);
      EXPECT_FALSE(ref->inPlay);
      if (c.sacks) {
        EXPECT_TRUE(ref->IsRunning("HandleQBSacked"));
      }
    }
  }
}

TEST_F(RefereeTest, ASafetyGoesToTheOpponentOfTheDownedCarriersTeam) {
  // An interception returned into the interceptor's own end zone: the offence scores.
  Possess(&local, true, -45);
  StateManager* interceptor = Player(Position::MLB);  // of the opponent's defence, attacking -x
  ASSERT_TRUE(interceptor);
  ASSERT_EQ(interceptor->team, &opponent);
  interceptor->SetLocalPosition({-8, 0});
  ref->inPlay = true;
  // Possession still names the local team while an opponent carries the ball. The score must
  // therefore follow the carrier's team and not the possession.
  RefereeTestAccess(*ref).turnoverHappened() = true;
  const int localBefore = local.CitySchool.empty() ? 0 : 0;
  (void)localBefore;
  // Local positions are counted from the line, so moving it from -45 to 45 moves him too: -8 for a
  // player attacking -x is 45 + 8 = 53, past the goal line at 50.
  ref->currentLOS = 45;
  ref->BallCarrierTackled(interceptor, nullptr);  // world x 53: the opponent's own end zone
  const int localScore = &local == ref->GetHomeTeam() ? ref->GetHomeScore() : ref->GetAwayScore();
  EXPECT_EQ(localScore, 2);
  EXPECT_EQ(ui.lastAnnouncement, "Safety!");
}

TEST_F(RefereeTest, TheGameClockRunsOnlyWhenItShould) {
  RefereeTestAccess(*ref).clockShouldRun() = true;
  RefereeTestAccess(*ref).gameClockTimerInSeconds() = 0.03f;
  // HandleGameClock is called by hand, so the frame time is set by hand too. The first call leaves
  // 0.01 s and the clock running. The second would go below zero, so it stops at 0 and ends the
  // quarter.
  ref->delta = 0.02f;
  ref->HandleGameClock();
  EXPECT_TRUE(RefereeTestAccess(*ref).clockShouldRun());
  ref->HandleGameClock();
  EXPECT_FALSE(RefereeTestAccess(*ref).clockShouldRun());
  EXPECT_TRUE(RefereeTestAccess(*ref).quarterEnded());
  EXPECT_FLOAT_EQ(ref->GetGameClockTimerInSeconds(), 0);
  for (bool running : {true, false}) {
    rules.runningClock = running;
    RefereeTestAccess(*ref).clockShouldRun() = true;
    // With the running-clock rule on, a stop request leaves the clock going.
    ref->StopGameClock();
    EXPECT_EQ(RefereeTestAccess(*ref).clockShouldRun(), running);
  }
  // In overtime the clock stays at 10 even though it is told to run.
  RefereeTestAccess(*ref).isOvertime() = true;
  RefereeTestAccess(*ref).clockShouldRun() = true;
  RefereeTestAccess(*ref).gameClockTimerInSeconds() = 10;
  ref->HandleGameClock();
  EXPECT_FLOAT_EQ(ref->GetGameClockTimerInSeconds(), 10);
}

TEST_F(RefereeTest, ThePresnapAtTheEndOfTheClockOnlyEndsTheQuarter) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).gameClockTimerInSeconds() = 0;
  ref->StartPresnap();
  EXPECT_TRUE(ref->IsRunning("HandleEndQuarter"));
  EXPECT_FALSE(ref->IsRunning("RunPlayClock"));
  EXPECT_EQ(ref->currentBallCarrier, nullptr);
}

TEST_F(RefereeTest, DelayOfGameInEachKindOfDown) {
  // Scrimmage down: five yards back, a new selection for the same down.
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).currentDown() = 3;
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
  ref->HandlePenalty(5, &local);
  EXPECT_FLOAT_EQ(ref->currentLOS, -5);
  EXPECT_EQ(ref->Stats(&local).penalties, 1);
  EXPECT_EQ(ref->Stats(&local).penaltyYards, 5);
  // The new selection does not start at once, so the test waits for the penalty to be shown first.
  Seconds(2.6);
  EXPECT_TRUE(ref->IsRunning("StartPlaySelection"));
  EXPECT_EQ(ref->GetCurrentDown(), 3);
  // Near the own goal: a safety, even with a touchback flag left from the play before.
  Possess(&local, true, -47);
  ref->isTouchback = true;
  const int oppBefore = &opponent == ref->GetHomeTeam() ? ref->GetHomeScore() : ref->GetAwayScore();
  ref->HandlePenalty(5, &local);
  const int oppAfter = &opponent == ref->GetHomeTeam() ? ref->GetHomeScore() : ref->GetAwayScore();
  EXPECT_EQ(oppAfter, oppBefore + 2);
  EXPECT_TRUE(ref->IsRunning("HandleSafetyRoutine"));
  // Kickoff: the play clock penalises the kicking team, which kicks again 5 yards back.
  ref->StopAllRoutines();
  RefereeTestAccess(*ref).scoringHappened() = false;
  RefereeTestAccess(*ref).whoHasPossession() = &opponent;
  // Makes the opponent face +x whichever of the two is the home team, so the local team attacks
  // -x.
  RefereeTestAccess(*ref).homeFacingRight() = &opponent == ref->GetHomeTeam();
  ref->SetFacingDirections();
  ref->currentLOS = rules.kickoffLOS;
  ref->SetupKickoff();
  // Read after the set-up, so the 5 yards are measured from the spot actually used for the kick.
  const float spot = ref->currentLOS;
  Seconds(rules.playClockTime + 0.1);
  EXPECT_EQ(ref->Stats(&local).penalties, 3);  // the scrimmage one, the safety, the kickoff
  Seconds(2.6);
  EXPECT_TRUE(ref->isKickoff());
  EXPECT_FLOAT_EQ(ref->currentLOS, spot + 5);  // the kicking team attacks -x here
}

TEST_F(RefereeTest, AKickoffSetUpClearsATurnoverLeftFromTheTry) {
  Possess(&local, true, 48);
  // Simulates a try that ended with the ball changing hands. The kickoff begins a new play and
  // must not inherit the flag.
  RefereeTestAccess(*ref).turnoverHappened() = true;
  RefereeTestAccess(*ref).whoHasPossession() = &opponent;
  ref->currentLOS = 15;
  ref->SetupKickoff();
  EXPECT_FALSE(ref->GetTurnoverHappened());
  EXPECT_TRUE(ref->isKickoff());
}

// A computer carrier heading for either sideline straightens up before he touches it.
TEST_F(RefereeTest, AComputerCarrierStraightensUpBeforeEitherSideline) {
  auto* aiMove = db->Get<actions::AIMove>("AI Move");
  ASSERT_TRUE(aiMove);
  for (float side : {1.f, -1.f}) {
    SCOPED_TRACE(side > 0 ? "upper" : "lower");
    ref->StopAllRoutines();
    Possess(&opponent, true, 0);
    // With both defences switched off nobody can tackle him, so only the sideline could end the
    // run.
    for (GameObject* g : {ref->homeTeamDefenseParent, ref->awayTeamDefenseParent}) g->SetActive(false);
    StateManager* rb = Player(Position::RB);
    rb->SetLocalPosition({5, 6.5f * side});
    ref->inPlay = true;
    ref->SetCurrentBallCarrier(rb);  // a computer carrier runs by himself
    // The action comes from the shared database, so its direction is set anew for each side. Doing
    // it after the carrier change keeps the start of his run from replacing it.
    aiMove->currentDirection = {1, side};
    aiMove->pathingTimer = 0;
    float widest = 0;
    for (int i = 0; i < 40 && ref->currentBallCarrier == rb; ++i) {
      Frames(1);
      // The absolute value lets one limit serve both sides. He starts at 6.5 and may drift at most
      // 1.1 further out.
      widest = std::max(widest, std::fabs(rb->WorldPosition().y));
    }
    EXPECT_EQ(ref->currentBallCarrier, rb);  // not downed by the sideline
    EXPECT_FALSE(rb->isOutOfBounds);
    EXPECT_LT(widest, 7.6f);
    // Takes the ball and the state away so that the second side starts without a runner left from
    // the first.
    ref->SetCurrentBallCarrier(nullptr);
    rb->ChangeState(nullptr);
  }
}

}  // namespace
}  // namespace kx::test
