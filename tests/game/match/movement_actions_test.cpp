/*
 * Steps single players through their movement states and checks where they end up, which state
 * they land in, and what they asked of the animator and the passing code. Tests add players to the
 * fixture, fill in the shared input, referee and random-draw fields, enter a state with
 * ChangeState, then advance time with Frame or Frames. A frame is 0.02 s, so a speed of 5 moves a
 * player 0.1 yards per frame. Away players sit in mirrored local coordinates: their world x is the
 * negated local x. Later tests run single actions directly through Execute, without stepping time.
 */
#include "engine/core/log.h"
#include "match_fixture.h"

namespace kx::test {
namespace {

class UserMoveTest : public PlayerStatesFixture {};

TEST_F(UserMoveTest, AnyDeflectionMovesAtFullSpeedAndStaysInsideTheYLimit) {
  // Starting at y 8.4 leaves just 0.1 yards before the limit, so the upward run further down is
  // sure to meet it.
  StateManager& p = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 8.4f}, 0);
  p.ChangeState(&user);
  // Half deflection has to move him as far as full deflection: 5 * 0.02 = 0.1 yards, not 0.05. The
  // recorded direction is therefore the unit vector (1, 0), not the raw stick.
  input.stick = {0.5f, 0};
  Frame();
  EXPECT_NEAR(p.WorldPosition().x, 5 * 0.02f, 1e-5);  // activeSpeed 5 at level 0
  EXPECT_EQ(p.lastMoveDir, (Vec2{1, 0}));
  EXPECT_EQ(Anim(p).floats["horizontal"], 1);
  // Twenty frames at 0.1 yards would carry him 2 yards up from 8.4, so an exact 8.5 shows that the
  // limit set y, not the distance run.
  input.stick = {0, 1};
  Frames(20);
  EXPECT_FLOAT_EQ(p.WorldPosition().y, 8.5f);
  // An engine axis replaces the stick on its own axis only.
  input.stick = {1, 0};
  input.axes["Vertical"] = -1;
  const Vec2 before = p.WorldPosition();
  Frame();
  // Stick x 1 and axis y -1 combine to (1, -1), which is scaled to unit length. Each component
  // then moves 0.1 / sqrt(2), about 0.0707, so a diagonal run is no faster than a straight one.
  const float step = 5 * 0.02f / std::sqrt(2.f);
  EXPECT_NEAR(p.WorldPosition().x - before.x, step, 1e-5);
  EXPECT_NEAR(p.WorldPosition().y - before.y, -step, 1e-5);
}

TEST_F(UserMoveTest, ChasingACarrierWhoRunsAwayAddsTheCatchUp) {
  StateManager& carrier = AddPlayer(Position::RB, false, SideOfBall::Offense, {-10, 0});  // world x 10, runs to -x
  StateManager& me = AddPlayer(Position::MLB, true, SideOfBall::Defense, {20, 0}, 0);
  ref.currentBallCarrier = &carrier;
  ref.currentControlledDefender = &me;
  me.ChangeState(&user);
  // The chaser at x 20 steers towards -x, the way the carrier at 10 is running. That raises his
  // speed from 5 to 5.5, and one frame covers 0.11 yards instead of 0.1.
  input.stick = {-1, 0};
  Frame();
  EXPECT_NEAR(me.WorldPosition().x, 20 - 5.5f * 0.02f, 1e-5);
}

TEST_F(UserMoveTest, ADefenderNoLongerSteeredIsHandedToTheComputer) {
  StateManager& me = AddPlayer(Position::MLB, true, SideOfBall::Defense, {0, 0});
  StateManager& other = AddPlayer(Position::LLB, true, SideOfBall::Defense, {0, 3});
  ref.currentControlledDefender = &me;
  me.ChangeState(&user);
  Frame();
  EXPECT_EQ(me.GetCurrentState(), &user);
  // Changing the referee's field moves nobody by itself. The user state sees on the next frame
  // that another defender is steered and passes this one to ai.
  ref.currentControlledDefender = &other;
  Frame();
  EXPECT_EQ(me.GetCurrentState(), &ai);
}

TEST_F(UserMoveTest, DiveAimsAtTheCarrierAndOnlyWithoutTheBall) {
  StateManager& carrier = AddPlayer(Position::RB, false, SideOfBall::Offense, {-3, 0});  // world (3, 0)
  // The dive leads the carrier by his move direction, which is in world axes: (3, 0) + (0, 1) =
  // (3, 1). Seen from the origin that is a unit direction of about (0.949, 0.316).
  carrier.lastMoveDir = {0, 1};
  StateManager& me = AddPlayer(Position::MLB, true, SideOfBall::Defense, {0, 0});
  ref.currentBallCarrier = &carrier;
  ref.currentControlledDefender = &me;
  me.ChangeState(&user);
  input.virtualDown = {"Action"};
  Frame();
  EXPECT_EQ(me.GetCurrentState(), &dive);
  const Vec2 expect = UnitOrZero(Vec2{3, 1} - Vec2{0, 0});
  EXPECT_NEAR(me.diveDir.x, expect.x, 0.02);
  EXPECT_NEAR(me.diveDir.y, expect.y, 0.02);
  EXPECT_TRUE(Anim(me).Played("Dive"));
  EXPECT_TRUE(Anim(me).bools["Diving"]);

  // A carrier pressing the engine's button does not dive.
  StateManager& runner = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 5});
  // With the ball in hand, the button name that sent the defender into his dive leaves this player
  // in the user state.
  runner.hasBall = true;
  runner.ChangeState(&user);
  input.engineDown = {"Action"};
  Frame();
  EXPECT_EQ(runner.GetCurrentState(), &user);
}

TEST_F(UserMoveTest, ThrowButtonsPickTheReceiverBehindTheLineOnly) {
  struct Case {
    const char* button;
    Position receiver;
  };
  const Case cases[] = {
      {"Action", Position::WR1}, {"PassB", Position::WR2}, {"PassX", Position::WR3}, {"PassY", Position::TE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The list of throws is shared by the rows, so without clearing it the size check would see
    // two entries in the second row.
    pass.throws.clear();
    // Level 10 gives him two speed boosts. The later check on that count tells a throw with PassX
    // apart from a spent boost.
    StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {-3, 0}, 10);
    qb.hasBall = true;
    qb.canPass = true;
    qb.ChangeState(&user);
    input.virtualDown = {c.button};
    Frame();
    ASSERT_EQ(pass.throws.size(), 1u);
    EXPECT_EQ(pass.throws[0].second, c.receiver);
    EXPECT_EQ(qb.playerToPassTo, c.receiver);
    // Throwing leaves the passer with no state at all, not back in user or ai.
    EXPECT_EQ(qb.GetCurrentState(), nullptr);
    EXPECT_EQ(qb.speedBoostCount, 2);  // "PassX" threw instead of boosting
    // Players from earlier rows stay in the fixture, so this one is switched off before another
    // quarterback is added at the same spot.
    qb.gameObject()->SetActive(false);
  }
  // Past the line he cannot throw.
  pass.throws.clear();
  // Compared with the rows above, x is 1 instead of -3 while the ball, canPass and the button stay
  // the same. The position alone stops the throw.
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {1, 0}, 10);
  qb.hasBall = true;
  qb.canPass = true;
  qb.ChangeState(&user);
  input.virtualDown = {"Action"};
  Frame();
  EXPECT_TRUE(pass.throws.empty());
  EXPECT_EQ(qb.GetCurrentState(), &user);
}

TEST_F(UserMoveTest, PowerUpButtonsWorkOnceThePassIsGone) {
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, 10);
  rb.ChangeState(&user);
  // Without the ball, PassX reaches the speed boost instead of a throw, and the count drops from 2
  // to 1.
  input.virtualDown = {"PassX"};
  Frame();
  EXPECT_TRUE(rb.speedBoostPowerUpActive);
  EXPECT_EQ(rb.speedBoostCount, 1);
  input.virtualDown = {"PassB"};
  Frame();
  EXPECT_FALSE(rb.plowTruckPowerUpActive);  // no ball yet
  // PassB has just been ignored. Taking the ball is the one change before the same press starts
  // the plow truck, which also plays its effect once.
  rb.hasBall = true;
  input.virtualDown = {"PassB"};
  Frame();
  EXPECT_TRUE(rb.plowTruckPowerUpActive);
  EXPECT_EQ(effects.plowTrucks, 1);
}

class PursuitTest : public PlayerStatesFixture {};

TEST_F(PursuitTest, WaitsWhileTheQuarterbackHoldsTheBallBehindTheLine) {
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-3, 0});
  StateManager& d = AddPlayer(Position::MLB, true, SideOfBall::Defense, {-5, 0}, 0);
  ref.currentBallCarrier = &qb;
  d.ChangeState(&ai);
  Frames(5);
  EXPECT_FALSE(d.shouldAttack);
  EXPECT_EQ(d.LocalPosition(), (Vec2{-5, 0}));
  // 3.9 and 4.1 sit on either side of the quarterback's threshold: the defender holds until he is
  // 4 yards past the line, measured in his own running direction.
  qb.SetLocalPosition({3.9f, 0});
  Frame();
  EXPECT_FALSE(d.shouldAttack);
  qb.SetLocalPosition({4.1f, 0});
  Frame();
  EXPECT_TRUE(d.shouldAttack);
  EXPECT_GT(d.LocalPosition().x, -5);  // moved toward the carrier at world x -4.1
  // Another carrier is chased once past his line.
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {-1, 5});
  // For a carrier who is not the quarterback the line itself is the threshold: the defender waits
  // at -1 and attacks at 0.5. A second defender is needed because shouldAttack is already true on
  // the first.
  StateManager& d2 = AddPlayer(Position::LLB, true, SideOfBall::Defense, {-5, 5});
  ref.currentBallCarrier = &rb;
  d2.ChangeState(&ai);
  Frame();
  EXPECT_FALSE(d2.shouldAttack);
  rb.SetLocalPosition({0.5f, 5});
  Frame();
  EXPECT_TRUE(d2.shouldAttack);
}

TEST_F(PursuitTest, CloseToTheCarrierDivesOnADrawOfZero) {
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {1, 0});  // world -1
  rb.lastMoveDir = {-1, 0};
  StateManager& d = AddPlayer(Position::MLB, true, SideOfBall::Defense, {-2.5f, 0});
  ref.currentBallCarrier = &rb;
  // Set in advance so that the dive is tested apart from the rule for when to start the chase.
  d.shouldAttack = true;
  d.ChangeState(&ai);
  // Random results are queued before the frame that uses them. The zero point keeps his path along
  // y = 0, which the final check on the dive direction relies on.
  rng.points = {Vec2{0, 0}};
  rng.ints = {3};  // no dive
  Frame();
  EXPECT_EQ(d.GetCurrentState(), &ai);
  rng.points = {Vec2{0, 0}};
  rng.ints = {0};
  Frame();
  EXPECT_EQ(d.GetCurrentState(), &dive);
  // Aimed at the carrier's next step: world (-2, 0), from about (-2.4, 0).
  EXPECT_NEAR(d.diveDir.x, 1, 1e-4);
}

class CarrierRunTest : public PlayerStatesFixture {};

TEST_F(CarrierRunTest, RunningBackRepathsSoonerAndLooksFurtherWithLevel) {
  struct Case {
    int level;
    float defenderAhead;  // world yards ahead of the carrier
    // Whether he leaves his straight line within 60 frames. The expected frame below is compared
    // just for rows where this is true.
    bool dodges;
    int repathFrame;  // frame of the first re-path
  };
  // Level 30 re-paths after 30 * 0.02 = 0.6 s, level 0 after 50 * 0.02 = 1 s. At 5.9 yards the
  // defender is noticed at level 30 but not at level 0, while 5.3 is close enough at level 0, so
  // that look distance lies between the two.
  const Case cases[] = {{30, 5.9f, true, 30}, {0, 5.9f, false, 50}, {0, 5.3f, true, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<float>(c.level * 100) + c.defenderAhead);
    // The action object is shared by the players rather than made per player. Without this reset,
    // the timer and dodge direction of one row would leak into the next and shift its re-path
    // frame.
    aiMove.pathingTimer = 0;
    aiMove.currentDirection = aiMove.defaultDirection;
    StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, c.level);
    StateManager& d = AddPlayer(Position::MLB, false, SideOfBall::Defense, {-c.defenderAhead, 0});
    rb.hasBall = true;
    rb.ChangeState(&ai);
    // The queued value has two uses: it fixes the dodge direction, and if it is still there at the
    // end, no dodge was considered.
    rng.ints = {0};  // dodge up
    int frame = 0;
    // Stops at the first change in y, so the counter then holds the number of frames stepped. The
    // cap of 60 leaves room beyond the latest expected re-path at 50.
    for (; frame < 60 && rb.LocalPosition().y == 0; ++frame) {
      // keep the defender the same distance ahead
      d.SetWorldPosition(rb.WorldPosition() + Vec2{c.defenderAhead, 0});
      Frame();
    }
    if (c.dodges) {
      EXPECT_GT(rb.LocalPosition().y, 0);
      EXPECT_NEAR(frame, c.repathFrame, 1);  // timer sums of 0.02 s
      EXPECT_EQ(aiMove.currentDirection, (Vec2{1, 1}));
    } else {
      EXPECT_EQ(rb.LocalPosition().y, 0);
      EXPECT_EQ(rng.ints.size(), 1u);  // never drew
    }
    rb.gameObject()->SetActive(false);
    d.gameObject()->SetActive(false);
    rng.ints.clear();
  }
}

TEST_F(CarrierRunTest, NearASidelineTheCarrierStraightensAnywhereAlongTheField) {
  StateManager& rb = AddPlayer(Position::WR1, true, SideOfBall::Offense, {30, -7.4f});
  rb.hasBall = true;
  rb.ChangeState(&ai);
  // The carrier is 30 yards along the field from this object but just 8.5 - 7.4 = 1.1 yards from
  // its line. Using the full distance to the object would miss the sideline, so y alone has to
  // count.
  ref.outOfBoundsDown = {0, -8.5f};  // the zone object sits at midfield
  ref.outOfBoundsUp = {0, 8.5f};
  aiMove.currentDirection = {1, -1};
  Frame();
  EXPECT_EQ(aiMove.currentDirection, aiMove.defaultDirection);
  // The upper line uses the narrower distance.
  StateManager& wr = AddPlayer(Position::WR2, true, SideOfBall::Offense, {-30, 7.9f});
  wr.hasBall = true;
  // The first runner loses both ball and state, because a second player running ai would also
  // write to the shared direction checked below.
  rb.hasBall = false;
  rb.ChangeState(nullptr);
  wr.ChangeState(&ai);
  // At 7.9 the gap to the upper line is 0.6 yards and he keeps his diagonal; at 8.1 it is 0.4 and
  // he straightens. The lower line had already acted at a gap of 1.1.
  aiMove.currentDirection = {1, 1};
  Frame();
  EXPECT_EQ(aiMove.currentDirection, (Vec2{1, 1}));
  wr.SetLocalPosition({-30, 8.1f});
  Frame();
  EXPECT_EQ(aiMove.currentDirection, aiMove.defaultDirection);
}

TEST_F(CarrierRunTest, AComputerQuarterbackWhoMayPassGoesToHisThrowingState) {
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {-3, 0});
  // An away player is run by the computer. With both the ball and permission to pass, a single
  // frame in ai moves him on to aiPass.
  qb.hasBall = true;
  qb.canPass = true;
  qb.ChangeState(&ai);
  qb.aiDecideToPassTime = 100;
  Frame();
  EXPECT_EQ(qb.GetCurrentState(), &aiPass);
}

class DiveTest : public PlayerStatesFixture {};

TEST_F(DiveTest, RecoveryTimeAndWhereTheDiverGoes) {
  // A state with no actions of its own, standing for whatever a player was doing before he dived.
  State before;
  struct Case {
    const char* name;
    SideOfBall side;
    int level;
    const State* previous;  // the state dived from
    bool controlledDefender;
    bool userCarrier;
    const State* expect;
    float recovery;
  };
  // The short recovery of 1.5 s takes a defender at level 25; offence at 25 and a defender at 0
  // both need 2 s. Nobody returns to engage: such a diver goes to user if he is steered or is the
  // user's carrier, otherwise to ai. Another previous state is restored, and having none leads to
  // ai.
  const Case cases[] = {
      {"defender L25 from engagement, steered", SideOfBall::Defense, 25, &engage, true, false, &user, 1.5f},
      {"defender L25 from engagement", SideOfBall::Defense, 25, &engage, false, false, &ai, 1.5f},
      {"offence from engagement, user carrier", SideOfBall::Offense, 25, &engage, false, true, &user, 2.f},
      {"offence from another state", SideOfBall::Offense, 0, &before, false, false, &before, 2.f},
      {"no previous state", SideOfBall::Defense, 0, nullptr, false, false, &ai, 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows reuse one position at different levels, so stored player data is emptied to keep an
    // earlier level out of this row.
    homeTeam.playerDataSets.clear();
    StateManager& p = AddPlayer(Position::MLB, true, c.side, {0, 0}, c.level);
    ref.currentControlledDefender = c.controlledDefender ? &p : nullptr;
    p.hasBall = c.userCarrier;
    // The state entered here becomes the one the dive remembers. For the row without one, the dive
    // is the player's first state.
    if (c.previous) p.ChangeState(c.previous);
    p.diveDir = {1, 0};
    p.ChangeState(&dive);
    int frames = 0;
    // 200 frames are 4 s, twice the longest recovery, so a dive that does not end fails the state
    // check instead of hanging the test.
    while (p.GetCurrentState() == &dive && frames < 200) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(p.GetCurrentState(), c.expect);
    // The tolerance allows one frame either way, as repeated sums of 0.02 can fall just short of
    // the limit. The distance check has the same slack: one frame at speed 7 is 0.14 yards.
    EXPECT_NEAR(static_cast<float>(frames) * 0.02f, c.recovery, 0.021f);
    // Moves only during the first 0.75 s, at dive speed.
    EXPECT_NEAR(p.LocalPosition().x, 7 * 0.75f, 0.15f);
    EXPECT_FALSE(Anim(p).bools["Diving"]);
    p.gameObject()->SetActive(false);
  }
}

// Builds a small passing play that has orders for QB and WR1, while its formation also places an
// RB who has none. The play points at the formation and the states instead of owning them, so they
// are members that live as long as the test.
class PlaySetupTest : public PlayerStatesFixture {
 protected:
  PlaySetupTest() {
    formation.SetName("Shotgun");
    // Spots are relative to the line of scrimmage and to the team's running direction, which is
    // why one list serves both home and away players.
    formation.positionsList = {{Position::QB, {-4, 1}}, {Position::WR1, {0, 6}}, {Position::RB, {-5, 0}}};
    play.SetName("Deep Pass");
    play.playName = "Deep Pass";
    play.playType = PlayType::Pass;
    play.formation = &formation;
    PlayData qb;
    qb.position = Position::QB;
    qb.initialPlayState = &drop;
    PlayData wr;
    wr.position = Position::WR1;
    wr.playerToBlock = Position::LC;
    wr.initialPlayState = &route;
    play.positions = {qb, wr};
    ref.offensePlay = &play;
    setup.then = nullptr;
  }
  Formation formation;
  Play play;
  State drop, route;
  ProbeAction setup;
};

TEST_F(PlaySetupTest, PlacesOrdersAndHintsEachPosition) {
  // WR1's order names LC as the man to block. Setup turns that position into a player pointer, so
  // the corner has to be on the field before the order is carried out.
  StateManager& corner = AddPlayer(Position::LC, false, SideOfBall::Defense, {5, 6});
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {0, 0});
  StateManager& wr = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  wr.playerPassIdentifier.present = true;
  actions::PlaySetup action;
  rng.ints = {3};
  action.Execute(qb);
  EXPECT_EQ(qb.randomNum, 3);
  // Setup adds half a yard to the formation's y, turning (-4, 1) into (-4, 1.5).
  EXPECT_EQ(qb.LocalPosition(), (Vec2{-4, 1.5f}));
  EXPECT_EQ(qb.initialPlayState, &drop);
  EXPECT_TRUE(qb.canPass);
  action.Execute(wr);
  EXPECT_EQ(wr.LocalPosition(), (Vec2{0, 6.5f}));
  EXPECT_EQ(wr.targetPlayer, &corner);
  EXPECT_TRUE(wr.playerPassIdentifier.shown);
  EXPECT_EQ(wr.playerPassIdentifier.scaleX, 1);
  // A flipped play negates the spot as a whole.
  ref.offPlayFlippedY = true;
  // The half yard is added before the flip: -(6 + 0.5) = -6.5. Flipping first would give -5.5.
  action.Execute(wr);
  EXPECT_EQ(wr.LocalPosition(), (Vec2{0, -6.5f}));
  // Run play: the quarterback may not pass; the hint stays hidden.
  play.playType = PlayType::Run;
  action.Execute(qb);
  EXPECT_FALSE(qb.canPass);
}

TEST_F(PlaySetupTest, ClampsToTheFieldAndLogsAMissingOrder) {
  SetLOS(52);
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {0, 0});  // attacks -x
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {0, 0});
  State previous;
  // A player without an order keeps the state he already had. He is still placed from the
  // formation, and the gap is reported in the log.
  rb.initialPlayState = &previous;
  actions::PlaySetup action;
  LogCapture capture;
  action.Execute(rb);
  EXPECT_NEAR(rb.WorldPosition().x, 54, 1e-4);  // 52 + 5 clamped back to 54
  EXPECT_EQ(rb.initialPlayState, &previous);
  EXPECT_TRUE(capture.Contains("KX: No play data found for RB in Play: Deep Pass"));
  action.Execute(qb);
  // The home side lines up on the other side of the line: 52 - 4 = 48, which is inside the field
  // and needs no clamping.
  EXPECT_NEAR(qb.WorldPosition().x, 48, 1e-4);
}

TEST_F(PlaySetupTest, FieldGoalHolderShowsThePlaceholderIdle) {
  StateManager& wr = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  StateManager& lt = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0});
  actions::PlayPresnapAnimation action;
  action.Execute(wr);
  action.Execute(lt);
  EXPECT_EQ(Anim(wr).played.back(), "Lineman_Presnap");
  // Changing the play's name is enough to turn WR1 into the holder. The tackle's animation does
  // not depend on it.
  play.playName = "Field Goal";
  action.Execute(wr);
  action.Execute(lt);
  EXPECT_EQ(Anim(wr).played.back(), "Placeholder_Idle");
  EXPECT_EQ(Anim(lt).played.back(), "Lineman_Presnap");
}

class ControlActionTest : public PlayerStatesFixture {};

TEST_F(ControlActionTest, TransitionsByController) {
  State target;
  struct Case {
    const char* name;
    // A factory lets one table hold different action types and lets some rows fill in nextState
    // before the action runs.
    std::function<std::unique_ptr<StateAction>()> make;
    bool homeSide;  // home: Player1, away: AI
    const State* expect;
  };
  // Both control actions put a user's player into user. They differ for the computer: the first
  // moves him to ai, the immediate one leaves him in the block state he started from. A
  // ChangeState without a nextState clears the state.
  const Case cases[] = {
      {"give control, user", [] { return std::make_unique<actions::GiveControlAction>(); }, true, &user},
      {"give control, computer", [] { return std::make_unique<actions::GiveControlAction>(); }, false, &ai},
      {"immediate, user", [] { return std::make_unique<actions::GiveUserControlImmediatelyAction>(); }, true, &user},
      {"immediate, computer", [] { return std::make_unique<actions::GiveUserControlImmediatelyAction>(); }, false, &block},
      {"change state",
       [&] {
         auto a = std::make_unique<actions::ChangeState>();
         a->nextState = &target;
         return a;
       },
       true, &target},
      {"change state to none", [] { return std::make_unique<actions::ChangeState>(); }, true, nullptr},
      {"block state",
       [&] {
         auto a = std::make_unique<actions::SetBlockState>();
         a->nextState = &target;
         return a;
       },
       false, &target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateManager& p = AddPlayer(Position::LT, c.homeSide, SideOfBall::Offense, {0, 0});
    p.ChangeState(&block);
    c.make()->Execute(p);
    EXPECT_EQ(p.GetCurrentState(), c.expect);
  }
}

TEST_F(ControlActionTest, DestinationReachedMovesOnOnlyWithANextState) {
  State after;
  StateManager& p = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  actions::NewDestinationReached none, to;
  to.nextState = &after;
  State walking;
  // The action without a next state runs first. On arrival it has to leave the player in walking,
  // so that the second one can move him on.
  walking.updateActions = {&none, &to};
  p.ChangeState(&walking);
  // The point is 0.3 yards away: too far for the first frame, but reached within the three that
  // follow.
  p.RunRoute({{0.3f, 0}});
  Frame();
  EXPECT_EQ(p.GetCurrentState(), &walking);
  Frames(3);
  EXPECT_EQ(p.GetCurrentState(), &after);
}

TEST_F(ControlActionTest, CarrierReceiverAndAnimationActions) {
  StateManager& p = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  actions::SetCurrentBallCarrier carrier;
  // One call updates the referee's pointer and the player's ball flag, and moves a home player
  // into user.
  carrier.Execute(p);
  EXPECT_EQ(ref.currentBallCarrier, &p);
  EXPECT_TRUE(p.hasBall);
  EXPECT_EQ(p.GetCurrentState(), &user);
  actions::SetIsReceiver receiver;
  receiver.Execute(p);
  EXPECT_TRUE(p.isReceiver);
  // Despite the name, this writes an animator bool, with val as its value.
  actions::SetAnimTrigger trigger;
  trigger.triggerName = "PlayStart";
  trigger.val = true;
  trigger.Execute(p);
  EXPECT_TRUE(Anim(p).bools["PlayStart"]);
  actions::PlayAnimation none;
  none.Execute(p);
  EXPECT_TRUE(Anim(p).played.empty());  // an empty name plays nothing
  p.lastMoveDir = {0, -1};
  actions::SetLastMoveDirAnim fromDir;
  fromDir.Execute(p);
  EXPECT_EQ(Anim(p).floats["vertical"], -1);
}

}  // namespace
}  // namespace kx::test
