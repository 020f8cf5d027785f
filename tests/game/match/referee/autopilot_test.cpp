// The autopilot plays the local team as a person would: its fourth-down call, its kicks
// timed on the meters, its throw to the open receiver and its chase of the carrier.
#include <cmath>

#include "game/match/autopilot.h"
#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

class AutopilotTest : public RefereeTest {
 protected:
  void SetUp() override {
    RefereeTest::SetUp();
    pilot = std::make_unique<Autopilot>(*ref, 11);
    scene->input().AddSource(pilot.get());
  }
  void TearDown() override {
    scene->input().RemoveSource(pilot.get());
    RefereeTest::TearDown();
  }
  void KickerLevel(int level) {
    for (PlayerData& d : local.playerDataSets)
      if (d.p == Position::K) d.lvl = level;
    for (StateManager* p : ref->allPlayersList)
      if (p->team == &local && p->PlayerPosition == Position::K) p->playerData.lvl = level;
  }
  std::unique_ptr<Autopilot> pilot;
};

TEST_F(AutopilotTest, FourthDownPuntsDeepKicksInRangeAndOtherwiseGoes) {
  struct Case {
    bool right;
    float los;
    int kicker, wind;
    bool windBehind;
    Autopilot::FourthDown call;
  } cases[] = {
      {true, 20, 7, 0, false, Autopilot::FourthDown::FieldGoal},  // 38 yards to the uprights, range 41.8
      {false, -20, 7, 0, false, Autopilot::FourthDown::FieldGoal},
      {true, 10, 7, 0, false, Autopilot::FourthDown::GoForIt},    // 48 yards: out of range
      {true, 20, 7, 20, false, Autopilot::FourthDown::GoForIt},   // the wind takes 10 yards off
      {true, 10, 7, 20, true, Autopilot::FourthDown::FieldGoal},  // and adds 10 behind
      {true, -5, 7, 0, false, Autopilot::FourthDown::GoForIt},    // near midfield
      {true, -20, 7, 0, false, Autopilot::FourthDown::Punt},      // deep in his own half
      {false, 20, 7, 0, false, Autopilot::FourthDown::Punt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.los) + (c.right ? " attacking +x" : " attacking -x"));
    Possess(&local, c.right, c.los);
    KickerLevel(c.kicker);
    ref->actualWindSpeed = c.wind;
    // Wind direction 1 blows toward +x.
    ref->windDirection = (c.windBehind == c.right) ? 1 : 0;
    EXPECT_EQ(pilot->FourthDownCall(), c.call);
  }
}

TEST_F(AutopilotTest, FieldGoalsInRangeGoThroughTheUprights) {
  struct Case {
    bool right;
    float los;
    int wind;
  } cases[] = {{true, 20, 0}, {false, -20, 0}, {true, 30, 10}, {false, -35, 0}, {true, 25, 20}};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.los));
    ref->StopAllRoutines();
    ref->Stats(&local).ClearStats();
    Possess(&local, c.right, c.los);
    KickerLevel(8);
    ref->actualWindSpeed = c.wind;
    ref->windDirection = c.right ? 1 : 0;  // behind
    RefereeTestAccess(*ref).kick() = KickKind::FieldGoal;
    RefereeTestAccess(*ref).selectedOffensivePlay() = local.playbook->fieldGoal.get();
    ref->SetUpPlaceKick(&local);
    ref->StartPresnap();
    for (int i = 0;
         i < 50 * 20 && ref->Stats(&local).fgAttempt + ref->Stats(&local).fgMade < 2 && !ref->IsRunning("HandleFGNoGood"); ++i)
      Frames(1);
    EXPECT_EQ(ref->Stats(&local).fgAttempt, 1);
    made += ref->Stats(&local).fgMade;
  }
  EXPECT_EQ(made, 5);
}

TEST_F(AutopilotTest, TheQuarterbackThrowsEarlyToTheReceiverNobodyCanReach) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Four Verticals");
  ref->inPlay = true;
  StateManager* qb = Player(Position::QB);
  qb->SetLocalPosition({-5, 0});
  // WR1, WR3 and the TE stand among the whole defence; WR2 alone, short, on the other side.
  const std::pair<Position, Vec2> receivers[] = {
      {Position::WR1, {8, -5}}, {Position::WR3, {9, -4}}, {Position::TE, {7, -3}}, {Position::WR2, {-2, 4}}};
  for (auto [p, at] : receivers) {
    StateManager* r = Player(p);
    r->SetLocalPosition(at);
    r->isReceiver = true;
    r->lastMoveDir = {};
  }
  float x = 6;
  for (StateManager* d : ref->allPlayersList)
    if (d->ActiveInHierarchy() && d->possession == SideOfBall::Defense) d->SetWorldPosition({x += 0.4f, -4});
  qb->canPass = true;
  ref->SetCurrentBallCarrier(qb);  // the user's quarterback: the autopilot steers him
  for (int i = 0; i < 100 && !ref->pbHandler->passing; ++i) Frames(1);
  ASSERT_TRUE(ref->pbHandler->passing);
  EXPECT_GT(ref->pbHandler->endPoint.y, 2);  // toward WR2
  EXPECT_LT(ref->pbHandler->endPoint.x, 2);
}

TEST_F(AutopilotTest, TheSteeredDefenderClosesOnTheCarrier) {
  Possess(&opponent, true, 0);
  ref->inPlay = true;
  StateManager* rb = Player(Position::RB);
  rb->SetLocalPosition({2, 3});
  ref->SetCurrentBallCarrier(rb);  // the computer runs with it
  StateManager* me = nullptr;
  for (StateManager* p : ref->allPlayersList)
    if (p->ActiveInHierarchy() && p->team == &local && p->PlayerPosition == Position::MLB) me = p;
  ASSERT_TRUE(me);
  me->SetWorldPosition({12, -3});
  ref->ForceSelectedDefensivePlayer(me);
  me->ChangeState(me->database()->userControlled);
  const float before = Distance(me->WorldPosition(), rb->WorldPosition());
  Frames(25);
  if (ref->currentBallCarrier == rb) {
    EXPECT_LT(Distance(me->WorldPosition(), rb->WorldPosition()), before - 2);
  }
}

}  // namespace
}  // namespace kx::test
