/*
 * Plays single moments of a down, from the snap and the throw to routes and coverage, and checks
 * what each player action decides. The tests hang action objects on a State by pointer, move
 * players into it with ChangeState and step the fixture in frames of 0.02 s, or call the action or
 * route function directly. One action object often serves several players or cases, so what one
 * player leaves in it must not change the next. Positions are local to the attacking direction:
 * with the line at 0, an away player at local x -3 stands at world x 3. Scripted rng values fix
 * the draws where a result depends on them.
 */
#include "match_fixture.h"

namespace kx::test {
namespace {

class QuarterbackTest : public PlayerStatesFixture {};

TEST_F(QuarterbackTest, SnapOnTheButtonOrAfterTwoSeconds) {
  actions::QBCanHike hike;
  State presnap;
  presnap.updateActions = {&hike};
  StateManager& userQb = AddPlayer(Position::QB, true, SideOfBall::Offense, {-1, 0});
  StateManager& cpu = AddPlayer(Position::QB, false, SideOfBall::Offense, {-1, 0});
  // Both quarterbacks share one state. The user's gets no button press here, so the single hike
  // counted after the loop can only come from the computer.
  userQb.ChangeState(&presnap);
  cpu.ChangeState(&presnap);
  int frames = 0;
  // The cap of 200 frames is 4 s, so a missing snap fails the checks below instead of hanging. 100
  // frames make exactly 2 s and the wait must be exceeded, hence about 101.
  while (ref.hikes == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(ref.hikes, 1);  // the computer, once past 2 s
  EXPECT_GT(cpu.timeInState, 2.f);
  EXPECT_NEAR(frames, 101, 1);
  // The computer leaves the state first. Otherwise it could snap again and the second hike would
  // not prove that the button works.
  cpu.ChangeState(nullptr);
  input.virtualDown = {"Action"};
  Frame();
  EXPECT_EQ(ref.hikes, 2);
}

TEST_F(QuarterbackTest, QuickPassDrawDependsOnLevel) {
  struct Case {
    int level;
    int draw;
    bool quick;
  };
  // Level 10 draws from 0 to 14 and quick-passes above 5; level 1 draws 0 to 5 and never does.
  const Case cases[] = {{10, 6, true}, {10, 5, false}, {10, 14, true}, {1, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.draw);
    // Emptying the list drops the entry of the previous case, which had another level or draw,
    // before a new quarterback is added.
    homeTeam.playerDataSets.clear();
    StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {0, 0}, c.level);
    actions::PassDrop drop;
    drop.points = {{-3, 0}};
    rng.floats = {1.75f};
    rng.ints = {c.draw};
    drop.Execute(qb);
    EXPECT_EQ(qb.aiDecideToQuickPass, c.quick);
    EXPECT_FLOAT_EQ(qb.aiDecideToPassTime, 1.75f);
    EXPECT_TRUE(qb.canPass);
    EXPECT_TRUE(qb.IsRoutineRunning("RunRoute"));
  }
  // The draw covers exactly [0, aiPassQuickVar + level).
  homeTeam.playerDataSets.clear();
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {0, 0}, 10);
  actions::PassDrop drop;
  int quick = 0;
  // Draws 6 to 14 are 9 of the 15 values, so 0.6 is expected. Over 1500 draws the standard
  // deviation is about 0.013, so 0.05 leaves room for chance, while a threshold one off would give
  // 0.53 or 0.67 and fail.
  for (int i = 0; i < 1500; ++i) {
    drop.Execute(qb);
    quick += qb.aiDecideToQuickPass;
    EXPECT_GE(qb.aiDecideToPassTime, 0.25f);
    EXPECT_LE(qb.aiDecideToPassTime, 2.5f);
  }
  EXPECT_NEAR(quick / 1500.0, 9.0 / 15.0, 0.05);
}

TEST_F(QuarterbackTest, ComputerThrowChoosesWR1HalfTheTimeAndNeverTheTightEnd) {
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-3, 0});
  struct Case {
    int draw;
    Position target;
  };
  // Two of the four draws, 0 and 3, lead to WR1, which gives him half of the throws. WR2 and WR3
  // get one each.
  const Case cases[] = {{0, Position::WR1}, {1, Position::WR2}, {2, Position::WR3}, {3, Position::WR1}};
  for (const Case& c : cases) {
    pass.throws.clear();
    qb.aiDecideToPassTime = 0.1f;
    qb.aiDecideToQuickPass = false;
    qb.ChangeState(&aiPass);
    rng.ints = {c.draw};
    // Six frames are 0.12 s, just past the pass time of 0.1 s.
    Frames(6);
    ASSERT_EQ(pass.throws.size(), 1u) << c.draw;
    EXPECT_EQ(pass.throws[0].second, c.target);
    EXPECT_EQ(qb.GetCurrentState(), nullptr);
    // The timer and the pressure flag live in the shared action, not in the player. The throw has
    // to reset them, or the next quarterback would start with a timer already running.
    EXPECT_FALSE(aiDoPass.playerNear);
    EXPECT_EQ(aiDoPass.timer, 0);
  }
}

TEST_F(QuarterbackTest, PressureMakesAQuickPasserThrowAtOnce) {
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-3, 0});
  AddPlayer(Position::LDE, true, SideOfBall::Defense, {3.8f, 0});  // world x 3.8, 0.8 from him
  // The whole test lasts 44 frames, 0.88 s, so a pass time of 100 s is never reached and only
  // pressure can cause a throw.
  qb.aiDecideToPassTime = 100;
  qb.aiDecideToQuickPass = true;
  aiDoPass.timer = 0;
  qb.ChangeState(&aiPass);
  Frames(12);  // 0.24 s
  EXPECT_TRUE(pass.throws.empty());
  Frames(2);  // the check after 0.25 s finds him
  EXPECT_EQ(pass.throws.size(), 1u);
  // Without the quick-pass flag the same pressure changes nothing.
  pass.throws.clear();
  qb.aiDecideToQuickPass = false;
  qb.ChangeState(&aiPass);
  // 30 frames are 0.6 s, long enough for more than one of the 0.25 s checks with the defender
  // still close.
  Frames(30);
  EXPECT_TRUE(pass.throws.empty());
}

TEST_F(QuarterbackTest, HandoffAtTheRouteEnd) {
  actions::TakeHandoff take;
  take.nextState = &ai;
  State run;
  run.updateActions = {&take};
  StateManager& cpu = AddPlayer(Position::RB, false, SideOfBall::Offense, {-5, 0});
  StateManager& mine = AddPlayer(Position::RB, true, SideOfBall::Offense, {-5, 0});
  cpu.ChangeState(&run);
  mine.ChangeState(&run);
  // Only the computer's back gets a route. The user's back waits in the same state without one,
  // and the single carrier expected below shows that waiting alone does not earn him the ball.
  cpu.RunRoute({{0.2f, 0}});
  Frame();
  EXPECT_TRUE(ref.carriers.empty());
  Frames(3);
  ASSERT_EQ(ref.carriers.size(), 1u);
  EXPECT_EQ(ref.carriers[0], &cpu);
  EXPECT_EQ(cpu.GetCurrentState(), &ai);
  // An empty route is finished at once, so the next frame hands over the ball. The user's back
  // goes to the user state, not to the action's nextState, and the previous carrier loses the
  // ball.
  mine.RunRoute({});
  Frame();
  EXPECT_EQ(ref.currentBallCarrier, &mine);
  EXPECT_EQ(mine.GetCurrentState(), &user);
  EXPECT_FALSE(cpu.hasBall);
}

TEST(RouteGeometry, DepthRuleStopsTheFirstLegPastTheEndZoneDepth) {
  struct Case {
    float startX;
    std::vector<Vec2> legs;
    std::vector<Vec2> expect;
  };
  // The depth limit is x 55.9. From 40 the first leg reaches 50, so the next keeps 5.9 of its 20
  // yards. A backward leg after that is kept, but the later {4, 4} loses all its x, although 3
  // yards would be free from 52.9. The sideways part of a leg is never cut.
  const Case cases[] = {
      {40, {{10, 0}, {20, 0}}, {{10, 0}, {5.9f, 0}}},
      {40, {{10, 2}, {20, 0}, {-3, 1}, {4, 4}}, {{10, 2}, {5.9f, 0}, {-3, 1}, {0, 4}}},
      {-40, {{10, 0}, {20, 0}}, {{10, 0}, {20, 0}}},
      {55.5f, {{0, 3}}, {{0, 3}}},
  };
  for (const Case& c : cases) {
    auto out = actions::LimitRouteDepth(c.legs, c.startX);
    ASSERT_EQ(out.size(), c.expect.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].x, c.expect[i].x, 1e-4) << c.startX << " leg " << i;
      EXPECT_EQ(out[i].y, c.expect[i].y);
    }
  }
  EXPECT_EQ(actions::MirrorY({{1, 2}, {3, -4}}), (std::vector<Vec2>{{1, -2}, {3, 4}}));
}

class RouteActionTest : public PlayerStatesFixture {
 protected:
  Vec2 RouteEnd(StateManager& p) {
    // Every player moves during these frames, not just p. The loop does not run at all if
    // destinationReached is still set, so a new route must clear it on entry. A route that never
    // ends stops after 2000 frames and fails on its position.
    for (int i = 0; i < 2000 && !p.destinationReached; ++i) Frame();
    return p.LocalPosition();
  }
};

TEST_F(RouteActionTest, DepthIsMeasuredTowardTheGoalThePlayerAttacks) {
  actions::PassRoute route;
  route.isPassRoute = true;
  route.pointsToReach = {{10, 0}, {20, 0}};
  State running;
  running.onEnterActions = {&route};
  struct Case {
    const char* name;
    float los;
    bool homeSide;  // home attacks +x, away -x
    float endX;
  };
  // What counts is the line times the attacking direction: 40 for +x and -40 for -x both give
  // depth 40 and an end at 55.9 - 40 = 15.9. The other two start at depth -40 and run the full 30.
  const Case cases[] = {
      {"attacking +x at the opponent's 10", 40, true, 15.9f},
      {"attacking -x at his own 10", 40, false, 30},
      {"attacking -x at the opponent's 10", -40, false, 15.9f},
      {"attacking +x at his own 10", -40, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLOS(c.los);
    StateManager& wr = AddPlayer(Position::WR1, c.homeSide, SideOfBall::Offense, {0, 5});
    wr.activeSpeed = 50;
    wr.ChangeState(&running);
    EXPECT_NEAR(RouteEnd(wr).x, c.endX, 0.06);
    EXPECT_EQ(route.pointsToReach[1], (Vec2{20, 0}));  // the authored legs are untouched
    // Each case adds another WR1 at the same spot, so the finished one is switched off first.
    wr.gameObject()->SetActive(false);
  }
}

TEST_F(RouteActionTest, FlippedPlaysRunMirroredRoutesForTheirSideOnly) {
  actions::PassRoute route;
  route.pointsToReach = {{2, 3}};
  actions::ZoneCoverDrop drop;
  drop.pointsToReach = {{-2, 3}};
  drop.setShouldAttack = true;
  State running, dropping;
  running.onEnterActions = {&route};
  dropping.onEnterActions = {&drop};
  ref.offPlayFlippedY = true;
  StateManager& wr = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  StateManager& lb1 = AddPlayer(Position::LLB, false, SideOfBall::Defense, {0, 0});
  StateManager& lb2 = AddPlayer(Position::RLB, false, SideOfBall::Defense, {1, 0});
  wr.ChangeState(&running);
  lb1.ChangeState(&dropping);
  EXPECT_NEAR(RouteEnd(wr).y, -3, 0.06);
  EXPECT_NEAR(RouteEnd(lb1).y, 3, 0.06);  // defence not flipped
  EXPECT_TRUE(lb1.shouldAttack);
  ref.defPlayFlippedY = true;
  // Both defenders enter through the same drop. Were the mirroring written into its points, the
  // first would turn 3 into -3 and the second would turn it back, so lb2 would end at 3.
  lb1.ChangeState(&dropping);
  lb2.ChangeState(&dropping);
  EXPECT_NEAR(RouteEnd(lb2).y, -3, 0.06);
  EXPECT_NEAR(RouteEnd(lb1).y, 0, 0.06);  // from 3, mirrored drop of 3
  EXPECT_EQ(drop.pointsToReach[0], (Vec2{-2, 3}));
  // The next unflipped play runs the authored route.
  ref.offPlayFlippedY = false;
  // Routes are counted from where the player stands on entry, so he goes back to the origin before
  // the authored 3 can be compared.
  wr.SetLocalPosition({0, 0});
  wr.ChangeState(&running);
  EXPECT_NEAR(RouteEnd(wr).y, 3, 0.06);
}

class CoverageTest : public PlayerStatesFixture {};

TEST_F(CoverageTest, ZoneWatchPicksUpAReceiverOrRushesWhenTheBallIsRun) {
  actions::CheckZoneCover watch;
  State man;
  watch.nextState = &man;
  State zone;
  zone.updateActions = {&watch};
  StateManager& lb = AddPlayer(Position::MLB, true, SideOfBall::Defense, {0, 0});
  StateManager& wr = AddPlayer(Position::WR1, false, SideOfBall::Offense, {0, 10});
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-5, 0});
  ref.currentBallCarrier = &qb;
  lb.ChangeState(&zone);
  Frames(99);
  EXPECT_EQ(lb.GetCurrentState(), &zone);
  wr.SetWorldPosition({0, 2});  // inside the zone, but the next check is at 2 s
  Frame();
  EXPECT_EQ(lb.GetCurrentState(), &zone);
  Frames(2);
  EXPECT_EQ(lb.GetCurrentState(), &man);
  EXPECT_EQ(lb.targetPlayer, &wr);
  // Nobody near, the ball handed off: rush.
  wr.SetWorldPosition({20, 8});
  // Entering the state again brings a check on the very next frame instead of after 2 s.
  lb.ChangeState(&zone);
  Frame();
  EXPECT_EQ(lb.GetCurrentState(), &zone);  // the QB still has it
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {-6, 5});
  ref.currentBallCarrier = &rb;
  lb.ChangeState(&zone);
  Frame();
  EXPECT_EQ(lb.GetCurrentState(), &ai);
  EXPECT_TRUE(lb.shouldAttack);
}

TEST_F(CoverageTest, ManCoverageClosesInFasterWithLevel) {
  actions::CoverReceiver cover;
  cover.damping = 0.5f;
  State man;
  man.updateActions = {&cover};
  StateManager& wr = AddPlayer(Position::WR1, false, SideOfBall::Offense, {-5, 0});
  // The two defenders start mirrored about the receiver's y, about 5.8 yards from him each, so
  // only their levels, 0 and 40, can make the difference.
  StateManager& slow = AddPlayer(Position::LC, true, SideOfBall::Defense, {0, 3}, 0);
  StateManager& fast = AddPlayer(Position::RC, true, SideOfBall::Defense, {0, -3}, 40);
  slow.targetPlayer = &wr;
  fast.targetPlayer = &wr;
  slow.ChangeState(&man);
  fast.ChangeState(&man);
  Frames(10);
  EXPECT_LT(Distance(fast.WorldPosition(), wr.WorldPosition()), Distance(slow.WorldPosition(), wr.WorldPosition()));
  Frames(200);
  EXPECT_LT(Distance(slow.WorldPosition(), wr.WorldPosition()), 0.06f);
  EXPECT_EQ(Anim(slow).floats["horizontal"], 0);
  // Without a target nothing moves.
  StateManager& idle = AddPlayer(Position::LS, true, SideOfBall::Defense, {9, 9});
  idle.ChangeState(&man);
  Frame();
  EXPECT_EQ(idle.LocalPosition(), (Vec2{9, 9}));
}

TEST_F(CoverageTest, SpyWaitsOnTheQuarterbackAndAutoRushSkipsTheSteeredDefender) {
  actions::SpyQBAction spyAction;
  spyAction.nextState = &ai;
  State spy;
  spy.updateActions = {&spyAction};
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-3, 0});
  StateManager& mlb = AddPlayer(Position::MLB, true, SideOfBall::Defense, {-6, 0});
  ref.currentBallCarrier = &qb;
  mlb.ChangeState(&spy);
  Frames(20);
  EXPECT_EQ(mlb.GetCurrentState(), &spy);
  EXPECT_EQ(mlb.LocalPosition(), (Vec2{-6, 0}));
  // Local x 0.5 is past the line at 0. Crossing it releases the spy, who held his place while the
  // quarterback stayed behind it.
  qb.SetLocalPosition({0.5f, 0});
  Frame();
  EXPECT_EQ(mlb.GetCurrentState(), &ai);
  EXPECT_TRUE(mlb.shouldAttack);

  actions::SetAutoRush rush;
  StateManager& steered = AddPlayer(Position::LDE, true, SideOfBall::Defense, {0, 0});
  StateManager& other = AddPlayer(Position::RDE, true, SideOfBall::Defense, {0, 2});
  steered.selectedDefensivePlayer = true;
  // Execute is called directly, so the effect must be immediate, without a state or a frame.
  rush.Execute(steered);
  rush.Execute(other);
  EXPECT_EQ(steered.GetCurrentState(), nullptr);
  EXPECT_FALSE(steered.shouldAttack);
  EXPECT_EQ(other.GetCurrentState(), &ai);
  EXPECT_TRUE(other.shouldAttack);
}

}  // namespace
}  // namespace kx::test
