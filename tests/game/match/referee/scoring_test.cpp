// Touchdowns, tries, field goals, safeties and every kick outcome.
#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

int ScoreOf(GameManager* r, const Team* t) { return t == r->GetHomeTeam() ? r->GetHomeScore() : r->GetAwayScore(); }

TEST_F(RefereeTest, ALocalRushingTouchdownScoresCountsAndQueuesItsEvents) {
  Possess(&local, true, 20);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
  ref->inPlay = true;
  ref->ScoreTouchdown(Player(Position::RB));
  EXPECT_EQ(ScoreOf(ref, &local), 6);
  const GameStatsContainer& s = ref->Stats(&local);
  EXPECT_EQ(s.rushingTouchdowns, 1);
  EXPECT_EQ(s.rushingAttempts, 1);
  EXPECT_EQ(s.rushingYards, 30);
  EXPECT_EQ(s.score, 6);
  EXPECT_EQ(host.EventNames(), (std::vector<std::string>{"KX.TouchdownScoredEvent", "KX.RushingTouchdownEvent"}));
  EXPECT_EQ(profile.GetTouchdownsScored(), 1);
  EXPECT_TRUE(ref->IsRunning("HandleScoreTouchdown"));
  Seconds(4 + rules.presnapDelay + 0.1);
  EXPECT_TRUE(ref->GetExtraPointTry());
  EXPECT_TRUE(ref->IsRunning("StartPlaySelection"));
  EXPECT_FLOAT_EQ(ref->currentLOS, 48);  // the try spot
  EXPECT_EQ(ref->GetSelectedOffensivePlay(), local.playbook->fieldGoal.get());
}

TEST_F(RefereeTest, AQuarterbackRunningInFromAPassIsARushingTouchdownWithoutItsEvent) {
  Possess(&local, false, -40);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Slants");
  ref->inPlay = true;
  ref->ScoreTouchdown(Player(Position::QB));
  EXPECT_EQ(ref->Stats(&local).rushingTouchdowns, 1);
  EXPECT_EQ(ref->Stats(&local).rushingYards, 10);
  EXPECT_EQ(host.EventNames(), (std::vector<std::string>{"KX.TouchdownScoredEvent"}));
}

TEST_F(RefereeTest, TriesScoreOneKickedOrTwoRunAndAFailedTryKicksOff) {
  Possess(&opponent, true, 48);
  RefereeTestAccess(*ref).extraPointTry() = true;
  ref->ScoreXP(&opponent);
  EXPECT_EQ(ScoreOf(ref, &opponent), 1);
  EXPECT_EQ(ref->Stats(&opponent).xpMade, 1);
  ref->StopAllRoutines();
  ref->inPlay = true;
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
  ref->ScoreTouchdown(Player(Position::RB));
  EXPECT_EQ(ScoreOf(ref, &opponent), 3);
  EXPECT_EQ(ui.lastAnnouncement, "2-Point try is good!");
  EXPECT_TRUE(ref->IsRunning("HandleFGMade"));
  EXPECT_TRUE(host.events.empty());  // no touchdown events for a try or the computer
  // A failed try: the team that scored kicks off after the overlay and the pauses.
  ref->StopAllRoutines();
  RefereeTestAccess(*ref).extraPointTry() = true;
  RefereeTestAccess(*ref).whoHasPossession() = &opponent;
  ref->HandleDowns();
  EXPECT_TRUE(ref->IsRunning("HandleXPNoGood"));
  Seconds(3 + rules.presnapDelay + 4 + 0.1);
  EXPECT_TRUE(ref->isKickoff());
  EXPECT_EQ(ref->GetWhoHasPossession(), &local);
  EXPECT_FALSE(ref->GetExtraPointTry());
}

TEST_F(RefereeTest, FieldGoalDistanceIsYardsToTheGoalPlusSeventeen) {
  const std::pair<bool, float> cases[] = {{true, 30}, {false, -30}};
  for (auto [right, los] : cases) {
    ref->Stats(&local).ClearStats();
    Possess(&local, right, los);
    RefereeTestAccess(*ref).kick() = KickKind::FieldGoal;
    ref->ScoreFieldGoal(&local);
    EXPECT_EQ(ref->Stats(&local).longFG, 37);
    EXPECT_EQ(ref->Stats(&local).fgMade, 1);
    EXPECT_EQ(host.EventNames().back(), "KX.MadeFieldGoalEvent");
  }
}

TEST_F(RefereeTest, ASafetyPaysTwoAndTheTackledTeamKicksOff) {
  Possess(&local, true, -45);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
  StateManager* rb = Player(Position::RB);
  rb->SetLocalPosition({-8, 0});
  ref->inPlay = true;
  ref->BallCarrierTackled(rb, nullptr);
  EXPECT_EQ(ScoreOf(ref, &opponent), 2);
  Seconds(2 * rules.presnapDelay + 0.1);
  EXPECT_TRUE(ref->isKickoff());
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);  // it receives the free kick
}

TEST_F(RefereeTest, KickOutcomes) {
  // A punt that lands untouched beyond the goal line: touchback at the 20.
  Possess(&opponent, true, 10);
  ref->SetUpPunt(&opponent);
  ref->inPlay = true;
  ref->kickBall->SetActive(true);
  ref->kickBall->transform().localPosition = {45, 0, 0};
  ref->KickNotCaught();
  EXPECT_EQ(ui.lastAnnouncement, "Touchback!");
  EXPECT_FLOAT_EQ(ref->currentLOS, 30);
  EXPECT_EQ(ref->GetWhoHasPossession(), &local);
  // An untouched kickoff gives the receiving team midfield.
  ref->StopAllRoutines();
  RefereeTestAccess(*ref).whoHasPossession() = &local;
  ref->currentLOS = 15;
  ref->SetupKickoff();
  ref->inPlay = true;
  ref->KickNotCaught();
  EXPECT_FLOAT_EQ(ref->currentLOS, 0);
  EXPECT_FALSE(ref->isKickoff());
  EXPECT_EQ(ref->GetCurrentDown(), 1);
  // Kickoffs out of bounds: the spot is pulled to +-10 outside midfield's ten yards.
  for (auto [x, spot] : {std::pair{-32.f, -10.f}, std::pair{3.f, 3.f}, std::pair{40.f, 10.f}}) {
    ref->StopAllRoutines();
    ref->SetupKickoff();
    ref->inPlay = true;
    ref->kbHandler->kicking = true;
    ref->KickOutOfBounds(x);
    EXPECT_FLOAT_EQ(ref->currentLOS, spot);
    EXPECT_FALSE(ref->kbHandler->kicking);  // the flight is over
    EXPECT_TRUE(ref->IsRunning("HandleKOOOB"));
  }
  // A missed field goal: the other team at the line of the kick.
  ref->StopAllRoutines();
  Possess(&local, true, 30);
  ref->SetUpPlaceKick(&local);
  ref->inPlay = true;
  ref->KickNotCaught();
  EXPECT_EQ(ui.lastAnnouncement.rfind("Kick by ", 0), 0u);
  Seconds(2.1);
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_FLOAT_EQ(ref->currentLOS, 30);
  // A punt caught beyond the end line is a touchback for the receiving team.
  ref->StopAllRoutines();
  Possess(&opponent, false, 0);
  ref->SetUpPunt(&opponent);
  ref->inPlay = true;
  StateManager* kr = nullptr;
  for (StateManager* p : ref->ReceivingKRGroup())
    if (p->PlayerPosition == Position::KR) kr = p;
  ASSERT_TRUE(kr);
  kr->SetWorldPosition({-62, 0});
  ref->KickCaught(kr);
  EXPECT_FLOAT_EQ(ref->currentLOS, -30);
  EXPECT_EQ(ref->GetWhoHasPossession(), &local);
}

TEST_F(RefereeTest, CompletionsAndInterceptionsCountAndHandTheBallOver) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Slants");
  ref->inPlay = true;
  StateManager* wr = Player(Position::WR1);
  ref->HandleCompletedPass(wr);
  EXPECT_EQ(ref->currentBallCarrier, wr);
  EXPECT_EQ(ref->Stats(&local).passesCompleted, 1);
  wr->SetLocalPosition({12, 0});
  ref->BallCarrierTackled(wr, nullptr);
  EXPECT_EQ(ref->Stats(&local).passingYards, 12);
  EXPECT_FLOAT_EQ(ref->currentLOS, 12);
  // The computer intercepts: the ball changes hands where the interceptor is downed.
  ref->StopAllRoutines();
  ref->inPlay = true;
  StateManager* lc = Player(Position::LC);
  ref->HandleInterception(lc);
  EXPECT_EQ(ui.lastAnnouncement, "Interception!");
  EXPECT_EQ(profile.GetInterceptionsThrown(), 1);
  EXPECT_EQ(ref->Stats(&local).turnovers, 1);
  EXPECT_EQ(ref->Stats(&opponent).interceptions, 1);
  lc->SetLocalPosition({5, 0});
  ref->BallCarrierTackled(lc, nullptr);
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_FLOAT_EQ(ref->currentLOS, 7);  // 12, then 5 back toward -x
  EXPECT_EQ(host.EventNames(), (std::vector<std::string>{"KX.PassCompletedEvent", "KX.FirstDownEvent"}));
}

// A carrier downed in the end zone he defends: a safety when he had left it on this play
// (or was the offence's), a touchback when he never left it; after a safety the team that
// gave up the points kicks to the scorer.
TEST_F(RefereeTest, ACarrierDownedInHisOwnEndZone) {
  enum Kind { Scrimmage, Interception, KickoffReturn, PuntReturn };
  struct Case {
    const char* name;
    Kind kind;
    bool leftOnThisPlay;
    bool safety;
  } cases[] = {
      {"runner tackled behind his goal", Scrimmage, false, true},
      {"interception downed where it was caught", Interception, false, false},
      {"interception carried out and back in", Interception, true, true},
      {"kickoff downed in the end zone", KickoffReturn, false, false},
      {"kickoff carried out and back in", KickoffReturn, true, true},
      {"punt downed in the end zone", PuntReturn, false, false},
      {"punt carried out and back in", PuntReturn, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref->StopAllRoutines();
    RefereeTestAccess(*ref).homeScore() = RefereeTestAccess(*ref).awayScore() = 0;
    RefereeTestAccess(*ref).scoringHappened() = RefereeTestAccess(*ref).turnoverHappened() = false;
    RefereeTestAccess(*ref).kick() = KickKind::None;
    ref->isTouchback = false;
    StateManager* carrier = nullptr;
    Endzone* ez = nullptr;
    Team* scorer = nullptr;    // who scores a safety
    Team* nextBall = nullptr;  // who has the ball after a touchback
    float touchbackLOS = 0;
    switch (c.kind) {
      case Scrimmage:
        Possess(&local, true, -45);
        RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
        carrier = Player(Position::RB);
        ez = ref->leftEndzone;
        scorer = &opponent;
        break;
      case Interception:
        Possess(&local, true, 45);
        RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Slants");
        carrier = Player(Position::MLB);  // the opponent defends the +x end zone
        ez = ref->rightEndzone;
        scorer = &local, nextBall = &opponent, touchbackLOS = 30;
        break;
      case KickoffReturn:
        Possess(&local, true, 0);
        ref->currentLOS = rules.kickoffLOS;
        ref->SetupKickoff();  // local receives, attacking +x
        carrier = ref->ReceivingKRGroup().front();
        ez = ref->leftEndzone;
        scorer = &opponent, nextBall = &local, touchbackLOS = -30;
        break;
      case PuntReturn:
        Possess(&local, true, 0);
        ref->SetUpPunt(&local);
        carrier = ref->ReceivingKRGroup().front();
        ez = ref->rightEndzone;
        scorer = &local, nextBall = &opponent, touchbackLOS = 30;
        break;
    }
    ASSERT_TRUE(carrier && ez);
    ez->playerLeftEndZone = true;  // a carrier left it on an earlier play
    ref->StartPlay();              // the snap
    if (c.kind == Interception) ref->HandleInterception(carrier);
    if (c.kind == KickoffReturn || c.kind == PuntReturn) {
      ref->SetCurrentBallCarrier(carrier);
      ref->KickCaught(carrier);
    }
    const float x = ez == ref->rightEndzone ? 55.f : -55.f;
    carrier->SetWorldPosition({c.kind == Scrimmage ? -53.f : x, 0});
    if (c.kind == Scrimmage) ref->SetCurrentBallCarrier(carrier);
    ZoneContact in;
    in.player = carrier;
    ez->Inside(in);
    if (c.leftOnThisPlay) {
      ez->Left(in);
      ez->Inside(in);
    }
    ref->BallCarrierTackled(carrier, nullptr);
    if (c.safety) {
      EXPECT_EQ(ScoreOf(ref, scorer), 2);
      EXPECT_EQ(ref->GetTally(scorer).safeties, 1);
      RefereeTestAccess(*ref).tally(scorer) = {};
      Seconds(2 * rules.presnapDelay + 0.1);
      EXPECT_TRUE(ref->isKickoff());
      EXPECT_EQ(ref->GetWhoHasPossession(), scorer);  // the team that gave up the points kicks
    } else {
      EXPECT_EQ(ref->GetHomeScore() + ref->GetAwayScore(), 0);
      EXPECT_EQ(ui.lastAnnouncement, "Touchback!");
      EXPECT_FLOAT_EQ(ref->currentLOS, touchbackLOS);
      EXPECT_EQ(ref->GetWhoHasPossession(), nextBall);
      EXPECT_EQ(ref->GetCurrentDown(), 1);
    }
  }
}

// A try counts by the play that ran, not by the first play of the playbook.
TEST_F(RefereeTest, TwoPointTriesCountByThePlayThatRan) {
  struct Case {
    const char* play;
    Position scorer;
    bool completed;
    int rushingTDs, passingTDs;
  } cases[] = {
      {"Slants", Position::WR1, true, 0, 1}, {"Slants", Position::QB, false, 1, 0}, {"HB Dive", Position::RB, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    ref->StopAllRoutines();
    ref->Stats(&local).ClearStats();
    RefereeTestAccess(*ref).tally(&local) = {};
    Possess(&local, true, 0);
    RefereeTestAccess(*ref).extraPointTry() = true;
    ref->SetLOS();
    RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed(c.play);
    ref->StartPlay();
    RefereeTestAccess(*ref).passWasThrownAndCompleted() = c.completed;
    ref->ScoreTouchdown(Player(c.scorer));
    const GameStatsContainer& s = ref->Stats(&local);
    EXPECT_EQ(s.rushingTouchdowns, c.rushingTDs);
    EXPECT_EQ(s.passingTouchdowns, c.passingTDs);
    EXPECT_EQ(c.completed ? s.passingYards : s.rushingYards, 2);  // from the try spot
    EXPECT_EQ(ref->GetTally(&local).twoPointTries, 1);
    EXPECT_EQ(ref->GetTally(&local).touchdowns, 0);
  }
}

// In overtime a safety ends the possession; the next one starts without the turnover flag
// of the play that gave up the safety.
TEST_F(RefereeTest, AnOvertimeSafetyLeavesTheNextPossessionItsDowns) {
  RefereeTestAccess(*ref).isOvertime() = true;
  RefereeTestAccess(*ref).currentQuarter() = 5;
  RefereeTestAccess(*ref).hasPossessionFirstInOT() = &local;
  Possess(&local, true, 25);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Slants");
  ref->StartPlay();
  StateManager* mlb = Player(Position::MLB);
  ref->HandleInterception(mlb);
  ref->rightEndzone->playerLeftEndZone = true;  // he ran out of his end zone and back in
  mlb->SetWorldPosition({53, 0});
  ref->BallCarrierTackled(mlb, nullptr);
  EXPECT_EQ(ScoreOf(ref, &local), 2);
  Seconds(rules.presnapDelay + 0.1);  // the follow-up ends the first possession
  ASSERT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_FALSE(ref->GetTurnoverHappened());
  // The second possession's first down: a short run.
  ref->StopAllRoutines();
  Possess(&opponent, true, 25);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
  ref->StartPlay();
  StateManager* rb = Player(Position::RB);
  ref->SetCurrentBallCarrier(rb);
  rb->SetLocalPosition({3, 0});
  ref->BallCarrierTackled(rb, nullptr);
  EXPECT_FALSE(ref->GetGameOver());
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_EQ(ref->GetCurrentDown(), 2);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST_F(RefereeTest, AfterAnOvertimeScoreTheChainsGoToTheNewSeriesSpot) {
  RefereeTestAccess(*ref).isOvertime() = true;
  RefereeTestAccess(*ref).currentQuarter() = 5;
  RefereeTestAccess(*ref).hasPossessionFirstInOT() = &local;
  Possess(&local, true, 25);
  ref->chains->transform().localPosition.x = 40;  // where the scoring series had moved them
  RefereeTestAccess(*ref).kick() = KickKind::FieldGoal;
  ref->ScoreFieldGoal(&local);
  Seconds(2 + rules.presnapDelay + 0.1);
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_FLOAT_EQ(ref->currentLOS, 25);
  EXPECT_FLOAT_EQ(ref->chains->transform().localPosition.x, 25);
  EXPECT_FLOAT_EQ(ref->chains->transform().localScale.x, 1);
  EXPECT_FALSE(ref->GetGameOver());
}

}  // namespace
}  // namespace kx::test
