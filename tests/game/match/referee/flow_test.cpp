// Set-up, coin toss, quarters, overtime and play calling.
#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

// The away team's call is the one being judged: it receives when called and actual agree,
// whichever side came up, and otherwise the home team does. The team that does not receive is
// remembered for the second half.
TEST_F(RefereeTest, CoinTossDecidesTheReceiverTheSecondHalfAndTheFacing) {
  struct Case {
    bool called, actual, awayReceives;
  } cases[] = {{true, true, true}, {false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    RefereeTestAccess(*ref).coinFlipChoseHeads() = c.called;
    RefereeTestAccess(*ref).coinFlipActualIsHeads() = c.actual;
    ref->SetCoinFlipResults();
    Team* receiver = c.awayReceives ? ref->GetAwayTeam() : ref->GetHomeTeam();
    EXPECT_EQ(ref->GetWhoHasPossession(), receiver);
    EXPECT_EQ(RefereeTestAccess(*ref).getsBallAfterHalf(), ref->OtherTeam(receiver));
    EXPECT_EQ(receiver->direction, FacingDirection::Right);  // the receiver attacks +x first
    EXPECT_EQ(ref->rightEndzone->teamThatCanScore, receiver);
  }
}

// Overtime periods are counted on from the fourth quarter, so the label number is the quarter
// minus 4: 5 reads OT 1 and 8 reads OT 4.
TEST_F(RefereeTest, QuarterLabelsCountOvertimePeriods) {
  const std::pair<int, const char*> cases[] = {{1, "1"}, {4, "4"}, {5, "OT 1"}, {8, "OT 4"}};
  for (auto [q, label] : cases) {
    RefereeTestAccess(*ref).currentQuarter() = q;
    EXPECT_EQ(ref->QuarterLabel(), label);
  }
}

// The teams change ends, so -20 must become 20 and the chains must turn round with it. Third down
// is staged because a series wrongly started afresh would show as first down.
TEST_F(RefereeTest, AQuarterBreakMirrorsTheLineAndTheChainsAndKeepsTheDown) {
  Possess(&local, true, -20);
  RefereeTestAccess(*ref).currentDown() = 3;
  RefereeTestAccess(*ref).currentQuarter() = 1;
  ref->EndQuarter();
  // The break has two stages: the field is mirrored within the first 2.1 seconds, and play
  // selection and the clock resume only after endOfQuarterDelay has passed as well.
  Seconds(2.1);
  EXPECT_EQ(ref->GetCurrentQuarter(), 2);
  EXPECT_FLOAT_EQ(ref->currentLOS, 20);
  EXPECT_FLOAT_EQ(ref->chains->transform().localPosition.x, 20);
  EXPECT_FLOAT_EQ(ref->chains->transform().localScale.x, -1);
  EXPECT_EQ(local.direction, FacingDirection::Left);
  Seconds(rules.endOfQuarterDelay);
  EXPECT_EQ(ref->GetCurrentDown(), 3);
  EXPECT_TRUE(ref->IsRunning("StartPlaySelection"));
  EXPECT_TRUE(RefereeTestAccess(*ref).clockShouldRun());
}

// Plays the two breaks that do not simply carry the series on. After the second quarter the team
// stored in getsBallAfterHalf receives a kickoff; after a level fourth quarter the match goes into
// overtime.
TEST_F(RefereeTest, HalfTimeKicksOffToTheOtherTeamAndATieGoesToOvertime) {
  RefereeTestAccess(*ref).getsBallAfterHalf() = &opponent;
  Possess(&local, true, 10);
  RefereeTestAccess(*ref).currentQuarter() = 2;
  ref->EndQuarter();
  Seconds(2.1 + rules.endOfQuarterDelay);
  EXPECT_EQ(ref->GetCurrentQuarter(), 3);
  EXPECT_TRUE(ref->isKickoff());
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);

  Possess(&local, false, 10);
  // The half-time kickoff is still set as the current kick, so it is cleared before the fourth
  // quarter is staged as ordinary play.
  RefereeTestAccess(*ref).kick() = KickKind::None;
  RefereeTestAccess(*ref).currentQuarter() = 4;
  RefereeTestAccess(*ref).homeScore() = RefereeTestAccess(*ref).awayScore() = 7;
  ref->EndQuarter();
  Seconds(2.1);
  EXPECT_TRUE(RefereeTestAccess(*ref).isOvertime());
  EXPECT_EQ(ref->GetCurrentQuarter(), 5);
  // Local holds the ball when time runs out and is expected to open overtime with it. It was
  // attacking -x, so the Right below shows that overtime sets the direction anew.
  EXPECT_EQ(RefereeTestAccess(*ref).hasPossessionFirstInOT(), &local);
  EXPECT_EQ(local.direction, FacingDirection::Right);  // overtime possessions attack +x
  EXPECT_FLOAT_EQ(ref->currentLOS, 25);
  // Taken once overtime has been set up, so the later comparison covers only the wait before play
  // selection.
  const float clock = ref->GetGameClockTimerInSeconds();
  Seconds(rules.presnapDelay + 0.1);
  EXPECT_TRUE(ref->IsRunning("StartPlaySelection"));
  EXPECT_FLOAT_EQ(ref->GetGameClockTimerInSeconds(), clock);  // the clock stays still in overtime
}

// Calls PossessionChange three times to walk through a period and a half of overtime: the first
// possession ends, the second ends level, and a later second possession ends with a lead.
TEST_F(RefereeTest, OvertimeEndsWhenTheSecondPossessionEndsWithTheScoresApart) {
  RefereeTestAccess(*ref).isOvertime() = true;
  RefereeTestAccess(*ref).currentQuarter() = 5;
  RefereeTestAccess(*ref).hasPossessionFirstInOT() = &local;
  Possess(&local, true, 30);
  ref->PossessionChange();  // first possession over: the other team from the 25
  EXPECT_EQ(ref->GetWhoHasPossession(), &opponent);
  EXPECT_FLOAT_EQ(ref->currentLOS, 25);
  EXPECT_EQ(opponent.direction, FacingDirection::Right);
  EXPECT_FALSE(ref->GetGameOver());
  RefereeTestAccess(*ref).homeScore() = RefereeTestAccess(*ref).awayScore() = 3;
  ref->PossessionChange();  // level: a new period started by the team that just had the ball
  EXPECT_EQ(ref->GetCurrentQuarter(), 6);
  EXPECT_EQ(RefereeTestAccess(*ref).hasPossessionFirstInOT(), &opponent);
  // The opponent opened period 6, so giving local the ball stages the second possession of that
  // period. With the score at 10 to 3 its end must finish the match.
  RefereeTestAccess(*ref).whoHasPossession() = &local;
  RefereeTestAccess(*ref).homeScore() = 10;
  ref->PossessionChange();
  EXPECT_TRUE(ref->GetGameOver());
}

TEST_F(RefereeTest, TheComputerOnFourthDownKicksPuntsOrGoesForIt) {
  enum Call { Go, FG, Punt };
  // d is the line of scrimmage measured in the attacking direction, 0 being midfield. Early in the
  // game -5 is a punt, 0 and 15 are played, and 20 is a field goal. With 3 seconds left in the
  // fourth quarter a punt is no longer chosen, so -20 is played, while 20 is still kicked.
  struct Case {
    float d;
    int quarter;
    float clock;
    Call call;
  } cases[] = {{-5, 1, 100, Punt}, {0, 1, 100, Go}, {20, 1, 100, FG}, {15, 1, 100, Go},
               {10, 2, 5, Go},     {-20, 4, 3, Go}, {20, 4, 3, FG}};
  const Playbook& pb = *opponent.playbook;
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      SCOPED_TRACE(std::to_string(c.d) + (right ? " right" : " left"));
      // Negating d for a team attacking -x puts it equally far from its goal, so the same call is
      // expected both ways.
      Possess(&opponent, right, right ? c.d : -c.d);
      RefereeTestAccess(*ref).currentDown() = 4;
      RefereeTestAccess(*ref).currentQuarter() = c.quarter;
      RefereeTestAccess(*ref).gameClockTimerInSeconds() = c.clock;
      // Going for it is recognised by this play still being selected after the call; a kick
      // replaces it.
      const kx::Play* random = pb.offensivePlays[0].get();
      RefereeTestAccess(*ref).selectedOffensivePlay() = random;
      ref->AIPlayCalling();
      const kx::Play* expected = c.call == Go ? random : c.call == FG ? pb.fieldGoal.get() : pb.punt.get();
      EXPECT_EQ(ref->GetSelectedOffensivePlay(), expected);
    }
  }
}

TEST_F(RefereeTest, TheComputerAlwaysKicksTheTryAndDefendsByTheUsersCalls) {
  Possess(&local, true, 48);
  RefereeTestAccess(*ref).extraPointTry() = true;
  ref->AIPlayCalling();
  EXPECT_EQ(ref->GetSelectedOffensivePlay(), local.playbook->fieldGoal.get());
  RefereeTestAccess(*ref).extraPointTry() = false;
  // With many runs called the computer's defence is mostly a run defence.
  ref->Stats(&local).rushingAttempts = 200;
  int run = 0;
  for (int i = 0; i < 100; ++i) {
    // Cleared so that a pick left from the previous pass is not counted again.
    RefereeTestAccess(*ref).selectedDefensivePlay() = nullptr;
    ref->AIPlayCalling();
    run += ref->GetSelectedDefensivePlay() && ref->GetSelectedDefensivePlay()->playType == PlayType::Run;
  }
  EXPECT_GT(run, 80);
}

TEST_F(RefereeTest, KickFormationsPlaceTheBallSevenYardsBackAndClampPunts) {
  Possess(&opponent, true, 20);
  ref->SetUpPlaceKick(&opponent);
  EXPECT_TRUE(ref->isPlacekick());
  EXPECT_TRUE(ref->isFieldGoal());
  // This x is local to the line of scrimmage, hence -7 whatever the line is; the punt checks below
  // read the world position.
  EXPECT_FLOAT_EQ(ref->kickBall->transform().localPosition.x, -7);
  EXPECT_EQ(ref->GetSelectedDefensivePlay(), local.playbook->fieldGoalBlock.get());
  EXPECT_TRUE(ref->rightUprights->gameObject()->activeSelf());
  EXPECT_FALSE(ref->rightUprights->isXP);
  Possess(&opponent, true, -49);
  ref->SetUpPunt(&opponent);
  EXPECT_TRUE(ref->isPunt());
  // Seven yards behind -49 would be -56, so the spot is held at -54 to keep the punter inside the
  // end zone.
  EXPECT_FLOAT_EQ(ref->kickBall->transform().position().x, -54);
  EXPECT_EQ(ref->GetSelectedOffensivePlay(), opponent.playbook->punt.get());
  Possess(&opponent, false, 10);
  ref->SetUpPunt(&opponent);
  // Attacking -x, seven yards back means a larger x: 10 + 7 = 17. The ball is mirrored as well, so
  // that it flies the other way.
  EXPECT_FLOAT_EQ(ref->kickBall->transform().position().x, 17);
  EXPECT_FLOAT_EQ(ref->kickBall->transform().localScale.x, -1);
}

TEST_F(RefereeTest, ChoosingTheDefenderCyclesTheGroupAndTapsOnlyPickLocalDefenders) {
  Possess(&opponent, true, 0);
  ref->SetInitialDefenseSelectedPlayer();
  const auto& g = ref->UserDefenseGroup();
  ASSERT_EQ(ref->currentControlledDefender->PlayerPosition, Position::MLB);
  // Starting from the last defender makes the +1 step wrap to the first, and the -1 step then
  // wraps back to the last.
  ref->ForceSelectedDefensivePlayer(g.back());
  ref->ChangeDefensePlayerControlled(+1);
  EXPECT_EQ(ref->currentControlledDefender, g.front());
  ref->ChangeDefensePlayerControlled(-1);
  EXPECT_EQ(ref->currentControlledDefender, g.back());
  ref->currentControlledDefender = nullptr;  // a missing defender is ignored
  ref->ChangeDefensePlayerControlled(+1);
  // With nobody selected the step counts from the first defender, so +1 lands on the second.
  EXPECT_EQ(ref->currentControlledDefender, g[1]);
}

// Leaving the match must happen once however many paths ask for it: the failed set-up already
// returns to the host, and the EndGame call below must not add a second return.
TEST_F(RefereeTest, ASetUpWithoutAnOpponentLeavesTheMatchOnce) {
  EXPECT_EQ(host.returns, 0);
  host.opponentTeam = nullptr;
  RefereeTestAccess(*ref).gameEnded() = false;
  ref->DecideHomeAway();
  EXPECT_TRUE(ref->GetGameEnded());
  EXPECT_FALSE(ref->StartMatch());  // nothing after the failure runs
  ref->EndGame();
  EXPECT_EQ(host.returns, 1);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST_F(RefereeTest, TappingPicksOnlyTheLocalTeamsDefenders) {
  Possess(&opponent, true, 0);
  RefereeTestAccess(*ref).canChangeDefensePlayer() = true;
  ref->SetInitialDefenseSelectedPlayer();
  // The default defender is kept so that a refused tap can be told from an accepted one.
  StateManager* mlb = ref->currentControlledDefender;
  ASSERT_TRUE(mlb);
  StateManager* lc = nullptr;
  for (StateManager* p : ref->UserDefenseGroup())
    if (p->PlayerPosition == Position::LC) lc = p;
  ASSERT_TRUE(lc);
  Player(Position::QB)->SetWorldPosition({-6, 3});  // away from the others, who stand on the line
  lc->SetWorldPosition({6, -5});
  Frames(1);  // the physics sees them there
  // A tap is a press seen by one frame and a release seen by the next. Without the released frame
  // the following tap would look like the same press being held.
  auto tap = [&](StateManager* p) {
    const Vec2 w = p->WorldPosition();
    scene->input().SetPointerPosition(w.x, w.y);
    scene->input().SetPointerButton(true);
    Frames(1);
    scene->input().SetPointerButton(false);
    Frames(1);
  };
  tap(Player(Position::QB));  // the opponent's quarterback
  EXPECT_EQ(ref->currentControlledDefender, mlb);
  tap(lc);
  EXPECT_EQ(ref->currentControlledDefender, lc);
  // The local team kicks off: the opponent's returners are defenders on the field too.
  RefereeTestAccess(*ref).whoHasPossession() = &opponent;
  ref->currentLOS = rules.kickoffLOS;
  ref->SetupKickoff();
  // Makes sure switching is allowed here, so the refusal below can only come from the returner not
  // being a local defender.
  ASSERT_TRUE(RefereeTestAccess(*ref).canChangeDefensePlayer());
  StateManager* before = ref->currentControlledDefender;
  StateManager* returner = ref->ReceivingKRGroup().front();
  returner->SetWorldPosition({-30, 6});
  Frames(1);
  tap(returner);
  EXPECT_EQ(ref->currentControlledDefender, before);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// Builds the scene the way the game does, without the fixture's host. The instance pointer must be
// set by the build and cleared once the objects are gone, so that no later match finds a dead
// referee.
TEST(SessionMatchScene, BuildsFromTheContentAndGoesWithItsObject) {
  // Declared before the engine so that it is destroyed after it; the scene's objects use assets
  // from this database.
  ShippedContent content;
  ASSERT_TRUE(content.report.ok()) << content.report.ToString();
  AssetDatabase& db = content.db;
  Engine engine;
  Input input;
  ASSERT_TRUE(BuildSessionMatchScene(engine, db, input));
  ASSERT_NE(GameManager::instance, nullptr);
  engine.RunFrame();  // no session: the referee logs and leaves instead of crashing
  engine.Destroy(engine.Find("Game"));
  engine.Destroy(engine.Find("GameManager"));
  // One more frame lets the destruction take effect before the instance is checked.
  engine.RunFrame();
  EXPECT_EQ(GameManager::instance, nullptr);
}

}  // namespace
}  // namespace kx::test
