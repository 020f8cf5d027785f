/*
 * Drives players through state changes, set-up, routes, power-ups and ball possession, and checks
 * what each leaves behind. A test adds a player through the match fixture, calls his methods
 * directly and then runs frames of 0.02 s to let action lists, routes and timers advance. Order is
 * checked with probe actions that append their tags to one shared log, which tests clear once
 * their preparation is done. Effects on the rest of the match are read from the fixture's referee,
 * rules and effects objects.
 */
#include "engine/core/log.h"
#include "match_fixture.h"

namespace kx::test {
namespace {

// Holds two states whose entry and exit leave a tag for the delegate and another for the action
// list, so a log shows both which transitions ran and in what order their parts came.
class StateMachineTest : public MatchFixture {
 protected:
  StateMachineTest() {
    Wire(a, "A");
    Wire(b, "B");
  }
  void Wire(State& s, const std::string& tag) {
    auto enter = std::make_unique<ProbeAction>();
    enter->log = &log;
    enter->tag = tag + ".enter";
    auto exit = std::make_unique<ProbeAction>();
    exit->log = &log;
    exit->tag = tag + ".exit";
    // The states' lists take plain pointers, so these are read before the moves below hand
    // ownership to `probes` and leave the local pointers null.
    s.onEnterActions.push_back(enter.get());
    s.onExitActions.push_back(exit.get());
    s.onEnterDelegate = [this, tag] { log.push_back(tag + ".enterDelegate"); };
    s.onExitDelegate = [this, tag] { log.push_back(tag + ".exitDelegate"); };
    probes.push_back(std::move(enter));
    probes.push_back(std::move(exit));
  }
  std::vector<std::string> log;
  std::vector<std::unique_ptr<ProbeAction>> probes;
  // Declared after `probes`, so the states are destroyed first and their lists do not outlive the
  // actions wired in the constructor.
  State a, b;
};

TEST_F(StateMachineTest, ChangeStateRunsExitThenEntryInOrder) {
  struct Case {
    const char* name;
    std::vector<const State*> path;  // transitions after starting parked
    std::vector<std::string> expectLog;
    const State* current;
    const State* previous;
  };
  // Two rows are easy to get wrong: changing to the current state is not skipped but leaves and
  // enters A again, making A its own predecessor; changing to null runs the exit of A and no
  // entry.
  const Case cases[] = {
      {"enter from parked", {&a}, {"A.enterDelegate", "A.enter"}, &a, nullptr},
      {"switch", {&a, &b}, {"A.enterDelegate", "A.enter", "A.exitDelegate", "A.exit", "B.enterDelegate", "B.enter"}, &b, &a},
      {"re-enter current", {&a, &a}, {"A.enterDelegate", "A.enter", "A.exitDelegate", "A.exit", "A.enterDelegate", "A.enter"}, &a, &a},
      {"park", {&a, nullptr}, {"A.enterDelegate", "A.enter", "A.exitDelegate", "A.exit"}, nullptr, &a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each row starts with neither a current nor a previous state. The log is
    // shared by the rows, so it is emptied as well.
    StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
    log.clear();
    for (const State* s : c.path) {
      // Set away from zero so that the reset made by the change can be seen.
      p.timeInState = 3;
      p.ChangeState(s);
      EXPECT_EQ(p.timeInState, 0);
    }
    EXPECT_EQ(log, c.expectLog);
    EXPECT_EQ(p.GetCurrentState(), c.current);
    EXPECT_EQ(p.GetPreviousState(), c.previous);
  }
}

TEST_F(StateMachineTest, InactivePlayerKeepsHisState) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  p.ChangeState(&a);
  // The player sits below this group and becomes inactive with it. The change is then refused as a
  // whole: A's exit does not run either.
  homeGroup->SetActive(false);
  log.clear();
  p.ChangeState(&b);
  EXPECT_EQ(p.GetCurrentState(), &a);
  EXPECT_TRUE(log.empty());
  Frame();
  // On an active player this frame would have brought the time to 0.02.
  EXPECT_EQ(p.timeInState, 0);
}

TEST_F(StateMachineTest, TransitionInsideFrameListLetsTheRestOfTheListRun) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  ProbeAction first, second;
  first.log = second.log = &log;
  first.tag = "first";
  second.tag = "second";
  // Changes state from the middle of A's own list. The list being walked is still A's, so "second"
  // runs after B has been entered, and an action may therefore run when its state is no longer the
  // current one.
  first.then = [this](StateManager& sm) { sm.ChangeState(&b); };
  a.updateActions = {&first, &second};
  p.ChangeState(&a);
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "A.exitDelegate", "A.exit", "B.enterDelegate", "B.enter", "second"}));
  EXPECT_EQ(p.GetCurrentState(), &b);
}

TEST_F(StateMachineTest, ForceExitStopsTheListUntilTheLateTick) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  struct Stopper : ProbeAction {
    // The return value stops the list: true keeps the actions behind this one from running in the
    // frame. The base call is there for the log entry.
    bool Execute(StateManager& sm) override {
      ProbeAction::Execute(sm);
      return true;
    }
  } stop;
  ProbeAction after;
  stop.log = after.log = &log;
  stop.tag = "stop";
  after.tag = "after";
  ProbeAction late;
  late.log = &log;
  late.tag = "late";
  a.updateActions = {&stop, &after};
  a.lateUpdateActions = {&late};
  p.ChangeState(&a);
  log.clear();
  Frame();
  // The flag also holds back the late list, and is cleared after it.
  EXPECT_EQ(log, std::vector<std::string>{"stop"});
  // The flag belongs to the state object and not to the player, so leaving it set would carry the
  // stop over into later frames.
  EXPECT_FALSE(a.forceExit);
  // A second frame shows that the list starts again from its first action: "stop" is logged once
  // more, where a flag still set would have kept the log at one entry.
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"stop", "stop"}));
}

TEST_F(StateMachineTest, PeriodicRuleFiresOnFirstFrameAndAfterEachMultiple) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  std::vector<float> fired;
  ProbeAction probe;
  probe.then = [&](StateManager& sm) {
    if (sm.PeriodicFires(2)) fired.push_back(sm.timeInState);
  };
  a.updateActions = {&probe};
  p.ChangeState(&a);
  // 250 frames of 0.02 s reach 5 s, so a period of 2 fires near 0, 2 and 4 s; the next time, 6 s,
  // is out of reach.
  Frames(250);  // 5 s
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_NEAR(fired[0], 0.02f, 1e-5);
  // Time is a sum of float steps, so a multiple may be met on its own frame or one later: the
  // window runs from 2 to 2.02 s, widened by 0.0001 for rounding.
  EXPECT_GE(fired[1], 2.f - 1e-4f);
  EXPECT_LE(fired[1], 2.02f + 1e-4f);
  EXPECT_GE(fired[2], 4.f - 1e-4f);
  EXPECT_LE(fired[2], 4.02f + 1e-4f);
}

TEST_F(StateMachineTest, ChangeStateCleansUp) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  p.ChangeState(&a);
  p.RunRoute({{10, 0}});
  p.destinationReached = true;
  p.userControlledPlayerIndicator.shown = true;
  // Given a value by hand so that the return to zero after the change proves the clean-up.
  Anim(p).floats["horizontal"] = 1;
  EXPECT_TRUE(p.IsRoutineRunning("RunRoute"));
  p.ChangeState(&b);
  EXPECT_FALSE(p.IsRoutineRunning("RunRoute"));
  EXPECT_FALSE(p.destinationReached);
  EXPECT_FALSE(p.userControlledPlayerIndicator.shown);
  EXPECT_EQ(Anim(p).floats["horizontal"], 0);
  // The steered defender and a carrier keep their marker.
  p.selectedDefensivePlayer = true;
  // The change above hid the marker, so it is shown again by hand before testing that a steered
  // defender keeps it.
  p.userControlledPlayerIndicator.shown = true;
  p.ChangeState(&a);
  EXPECT_TRUE(p.userControlledPlayerIndicator.shown);
}

TEST_F(StateMachineTest, NamedStateRegistry) {
  StateManager& p = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  p.RegisterState("block", &a);
  EXPECT_EQ(p.GetState("block"), &a);
  // A name that was not registered gives null, so callers have to expect that.
  EXPECT_EQ(p.GetState("never"), nullptr);
}

class InitTest : public MatchFixture {};

TEST_F(InitTest, ChargesSpeedAndLevels) {
  struct Case {
    Position pos;
    int level;
    int boosts;
    int plows;
  };
  // Charges grow at levels 5, 10 and 15: level 4 gives none, 9 still gives one, 10 gives two and
  // 15 gives three. Of the positions listed, the running back alone also gets plow charges; a
  // level 15 quarterback has none.
  const Case cases[] = {{Position::RB, 15, 3, 3}, {Position::RB, 10, 2, 2}, {Position::RB, 5, 1, 1},
                        {Position::RB, 4, 0, 0},  {Position::QB, 15, 3, 0}, {Position::WR1, 9, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pos) * 100 + c.level);
    // Several rows use the same position with another level, so the data of earlier rows is
    // dropped before the next player is added.
    homeTeam.playerDataSets.clear();
    StateManager& p = AddPlayer(c.pos, true, SideOfBall::Offense, {0, 0}, c.level);
    EXPECT_EQ(p.speedBoostCount, c.boosts);
    EXPECT_EQ(p.plowTruckCount, c.plows);
    EXPECT_FLOAT_EQ(p.activeSpeed, 5 + static_cast<float>(c.level) / 100.f);
    EXPECT_TRUE(p.isInit);
    EXPECT_FALSE(p.mNetTransformEnabled);
  }
  // Every player set up above joined the home palette list once, which makes one entry per row.
  EXPECT_EQ(ref.paletteHome.size(), std::size(cases));
}

TEST_F(InitTest, ComputerLevelComesFromTheRulesOnlyInExhibition) {
  rules.aiPlayerLevels = 7;
  // Authored with level 20 while the rule says 7. In the starting game type the rule wins; the
  // same kind of player added in season mode below keeps his 20.
  StateManager& ex = AddPlayer(Position::LDE, false, SideOfBall::Defense, {0, 0}, 20);
  EXPECT_EQ(ex.Level(), 7);
  EXPECT_EQ(ex.controller, Controller::AI);
  ref.gameType = GameType::SeasonMode;
  StateManager& season = AddPlayer(Position::RDE, false, SideOfBall::Defense, {0, 0}, 20);
  EXPECT_EQ(season.Level(), 20);
  ref.gameType = GameType::Multiplayer;
  StateManager& mp = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 20);
  EXPECT_TRUE(mp.mNetTransformEnabled);
  // The two computer players belong to the away side; the multiplayer one was added to the home
  // side and does not count here.
  EXPECT_EQ(ref.paletteAway.size(), 2u);
}

TEST_F(InitTest, NoTeamEndsTheMatch) {
  LogCapture capture;
  // Built without AddPlayer, which would have given him a team. Init then logs the error, ends the
  // match once and leaves him marked as not set up.
  StateManager& p = *engine.CreateObject("Lonely")->AddComponent<StateManager>(ctx);
  p.Init();
  EXPECT_TRUE(capture.Contains("No Team on StateManager!"));
  EXPECT_EQ(ref.endGames, 1);
  EXPECT_FALSE(p.isInit);
}

class RouteTest : public MatchFixture {};

TEST_F(RouteTest, WalksEachLegAtActiveSpeedThenStops) {
  StateManager& p = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0}, 0);  // 5 yd/s
  State idle;
  p.ChangeState(&idle);
  // Legs are offsets from where the previous one ended, not points on the field: one yard along x
  // and then one along y finishes at (1, 1).
  p.RunRoute({{1, 0}, {0, 1}});
  // The first step runs inside the call.
  EXPECT_NEAR(p.LocalPosition().x, 0.1f, 1e-5);
  EXPECT_EQ(p.lastMoveDir, (Vec2{1, 0}));
  EXPECT_EQ(Anim(p).floats["horizontal"], 1);
  int frames = 0;
  // The limit of 100 keeps a route that does not finish from hanging the test.
  while (!p.destinationReached && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(p.destinationReached);
  // Legs are walked in steps of 0.1, so the end can miss the corner by part of a step; 0.06 is
  // just over half of one.
  EXPECT_NEAR(p.LocalPosition().x, 1, 0.06);
  EXPECT_NEAR(p.LocalPosition().y, 1, 0.06);
  EXPECT_EQ(p.lastMoveDir, Vec2{});
  EXPECT_EQ(Anim(p).floats["vertical"], 0);
  // The call has already taken the first of about 20 steps, which leaves about 19 frames; the
  // range allows for rounding at the end of each leg.
  EXPECT_GE(frames, 18);  // 2 yards at 0.1 per frame
  EXPECT_LE(frames, 21);
}

TEST_F(RouteTest, EmptyRouteAndZeroLegFinishAtOnce) {
  StateManager& p = AddPlayer(Position::WR1, true, SideOfBall::Offense, {3, 2});
  p.RunRoute({});
  EXPECT_TRUE(p.destinationReached);
  // Cleared by hand, or the flag left by the empty route would pass for the result of the next
  // one.
  p.destinationReached = false;
  p.RunRoute({{0, 0}});
  EXPECT_TRUE(p.destinationReached);
  EXPECT_EQ(p.LocalPosition(), (Vec2{3, 2}));
}

TEST_F(RouteTest, FacingLeftMirrorsOnlyTheAnimation) {
  StateManager& p = AddPlayer(Position::LC, false, SideOfBall::Defense, {0, 0});
  // The route is walked in the player's local space, which is mirrored for this defender: his
  // local x rises while his world x falls. The stored direction follows the world, hence -1.
  p.RunRoute({{2, 0}});
  EXPECT_GT(p.LocalPosition().x, 0);
  EXPECT_LT(p.WorldPosition().x, 0);
  EXPECT_EQ(p.lastMoveDir, (Vec2{-1, 0}));
}

class PowerUpTest : public MatchFixture {};

TEST_F(PowerUpTest, SpeedBoostLastsItsTimerUnlessAStateChangeStopsIt) {
  rules.speedBoostTimer = 1;
  // Level 10 gives two charges: the first runs its full time, the second loses its timer to a
  // state change, and a third use finds nothing to spend.
  StateManager& p = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, 10);
  State s;
  p.ChangeState(&s);
  p.UseSpeedBoost();
  EXPECT_EQ(p.speedBoostCount, 1);
  EXPECT_TRUE(p.speedBoostPowerUpActive);
  EXPECT_FLOAT_EQ(p.moveSpeedModifier, 1.5f);
  EXPECT_EQ(effects.speedBoosts, 1);
  // A timer of 1 s takes 50 frames of 0.02 s, so the boost is still on after 49 and off after one
  // more.
  Frames(49);
  EXPECT_TRUE(p.speedBoostPowerUpActive);
  Frame();
  EXPECT_FALSE(p.speedBoostPowerUpActive);
  EXPECT_EQ(p.moveSpeedModifier, 0);

  p.UseSpeedBoost();
  p.ChangeState(&s);  // stops the timer: stays on until the end of the play
  Frames(100);
  EXPECT_TRUE(p.speedBoostPowerUpActive);
  p.ResetPlayerAfterPlay();
  EXPECT_FALSE(p.speedBoostPowerUpActive);
  EXPECT_EQ(p.moveSpeedModifier, 0);
  p.UseSpeedBoost();
  EXPECT_FALSE(p.speedBoostPowerUpActive);  // no charges left
}

TEST_F(PowerUpTest, PlowTruckNeedsACharge) {
  // Even at level 20 this position has no plow charge, so the call changes nothing. The running
  // back at level 5 has exactly one and spends it.
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {0, 0}, 20);
  qb.UsePlowTruckPowerup();
  EXPECT_FALSE(qb.plowTruckPowerUpActive);
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, 5);
  rb.UsePlowTruckPowerup();
  EXPECT_TRUE(rb.plowTruckPowerUpActive);
  EXPECT_EQ(rb.plowTruckCount, 0);
  EXPECT_EQ(effects.plowTrucks, 1);
}

class CarrierTest : public MatchFixture {};

TEST_F(CarrierTest, BallCarrierGoesToHisControlStateAndShowsHisMarker) {
  State user, ai;
  db.userControlled = &user;
  db.aiControlled = &ai;
  StateManager& mine = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0});
  StateManager& theirs = AddPlayer(Position::RB, false, SideOfBall::Offense, {0, 0});
  mine.SetIsBallCarrier(true);
  theirs.SetIsBallCarrier(true);
  EXPECT_EQ(mine.GetCurrentState(), &user);
  EXPECT_EQ(theirs.GetCurrentState(), &ai);
  EXPECT_TRUE(mine.hasBall);
  EXPECT_TRUE(Anim(mine).bools["HasBall"]);
  EXPECT_TRUE(mine.userControlledPlayerIndicator.shown);
  EXPECT_TRUE(theirs.aiBallCarrierIndicator.shown);
  // Losing the ball hides the marker but leaves the state alone; moving the player on to another
  // state is up to someone else.
  mine.SetIsBallCarrier(false);
  EXPECT_FALSE(mine.userControlledPlayerIndicator.shown);
  EXPECT_EQ(mine.GetCurrentState(), &user);
}

TEST_F(CarrierTest, UserStopsSteeringDuringAPlayAndBlocks) {
  State block;
  db.blockState = &block;
  StateManager& p = AddPlayer(Position::MLB, true, SideOfBall::Defense, {0, 0});
  p.SetCurrentUserControlledPlayer(true);
  EXPECT_TRUE(p.userControlledPlayerIndicator.shown);
  p.SetCurrentUserControlledPlayer(false);
  EXPECT_EQ(p.GetCurrentState(), nullptr);  // no play running
  // The same call is repeated with a play running. It acts although he had already stopped
  // steering, so the method does not return early when the value is unchanged.
  ref.inPlay = true;
  p.SetCurrentUserControlledPlayer(false);
  EXPECT_EQ(p.GetCurrentState(), &block);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST(PlayerStateDatabaseTest, TheFirstCopyStaysTheInstance) {
  Engine engine;
  GameObject* first = engine.CreateObject("Database");
  auto* db = first->AddComponent<PlayerStateDatabase>();
  EXPECT_EQ(PlayerStateDatabase::instance(), db);
  GameObject* second = engine.CreateObject("Database Copy");
  second->AddComponent<PlayerStateDatabase>();
  // The frame gives the copy the chance to remove its object; until then both objects exist.
  engine.RunFrame();
  EXPECT_EQ(PlayerStateDatabase::instance(), db);
  EXPECT_EQ(engine.Find("Database Copy"), nullptr);  // removed its own object
  Destroy(first);
  engine.RunFrame();
  // The instance is cleared along with its owner, so code that runs after this must be ready for
  // null.
  EXPECT_EQ(PlayerStateDatabase::instance(), nullptr);
}

}  // namespace
}  // namespace kx::test
