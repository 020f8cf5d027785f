/*
 * Checks what happens when players of two teams meet: who is beaten outright, who locks into an
 * engagement, how the draw ends it and which state a beaten player returns to. Some tests call
 * HandlePlayerCollision by hand; others place the colliders close together and let a frame find
 * the contact. Time is counted in frames of 0.02 s, so an engagement of one second is over after
 * 51 frames. Numbers queued in rng decide the draws and must be there before the frame that takes
 * them. The last tests turn to blockers: whom they pick up and when they give up.
 */
#include "match_fixture.h"

namespace kx::test {
namespace {

class EngagementTest : public PlayerStatesFixture {
 protected:
  explicit EngagementTest(EngineConfig config = {}) : PlayerStatesFixture(config) {
    // Contacts are ignored while no play is running, so every test of this fixture starts with one
    // under way.
    ref.inPlay = true;
    ref.gameType = GameType::SeasonMode;  // roster levels for the computer's team too
    // One second is 50 frames; the tests run 51 so that the timer has certainly passed it.
    handleEngagement.engageTime = 1;
  }
};

TEST_F(EngagementTest, ContactRuleGuards) {
  StateManager& a = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 10);
  StateManager& mate = AddPlayer(Position::LG, true, SideOfBall::Offense, {0, 1}, 10);
  StateManager& b = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-5, 0}, 10);
  a.ChangeState(&block);
  // The three refusals are tried before the valid contact: no play running, a team-mate, and no
  // opponent at all. Each must leave the player unengaged.
  ref.inPlay = false;
  a.HandlePlayerCollision(&b);
  EXPECT_EQ(a.playerEngagedWith, nullptr);
  ref.inPlay = true;
  a.HandlePlayerCollision(&mate);
  a.HandlePlayerCollision(nullptr);
  EXPECT_EQ(a.playerEngagedWith, nullptr);
  EXPECT_EQ(a.GetCurrentState(), &block);
  a.HandlePlayerCollision(&b);
  EXPECT_EQ(a.playerEngagedWith, &b);
  EXPECT_EQ(a.GetCurrentState(), &engage);
  EXPECT_TRUE(a.justEngaged);
  EXPECT_TRUE(Anim(a).bools["Engage"]);
  // Three players were added and each got its own source in that order, so index 0 belongs to `a`.
  ASSERT_EQ(audio.sources.size(), 3u);
  EXPECT_EQ(audio.sources[0]->clips.size(), 1u);  // the user's player hears an engage clip
}

TEST_F(EngagementTest, OutrightWinsByLevelGapOrPlowTruck) {
  struct Case {
    const char* name;
    int aLevel, bLevel;
    bool plow;
    bool bReceiver;
    bool outright;
  };
  // The first two cases fix the limit: a lead of 25 - 14 = 11 levels wins outright, while 25 - 15
  // = 10 still goes to the draw.
  const Case cases[] = {
      {"25 beats 14", 25, 14, false, false, true},
      {"25 against 15 is a draw", 25, 15, false, false, false},
      {"plow truck", 1, 30, true, false, true},
      {"a receiver on his route is still beaten outright", 25, 14, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // AddPlayer appends an entry for the position each time. Without clearing, a team would hold
    // several entries for one position with different levels, and the case's own level might not
    // be the one used.
    homeTeam.playerDataSets.clear();
    awayTeam.playerDataSets.clear();
    StateManager& a = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, c.aLevel);
    StateManager& b = AddPlayer(Position::MLB, false, SideOfBall::Defense, {-20, 0}, c.bLevel);
    a.plowTruckPowerUpActive = c.plow;
    b.isReceiver = c.bReceiver;
    a.ChangeState(&user);
    b.ChangeState(&ai);
    a.HandlePlayerCollision(&b);
    if (c.outright) {
      EXPECT_EQ(b.GetCurrentState(), &lose);
      EXPECT_EQ(a.GetCurrentState(), &user);
    } else {
      EXPECT_EQ(a.GetCurrentState(), &engage);
    }
    // Players of a finished case are switched off so that they take no part in the next one.
    a.gameObject()->SetActive(false);
    b.gameObject()->SetActive(false);
  }
}

TEST_F(EngagementTest, ReceiversOnTheirRouteAndCarriersAgainstAnEngagedPlayer) {
  StateManager& wr = AddPlayer(Position::WR1, true, SideOfBall::Offense, {0, 0});
  StateManager& cb = AddPlayer(Position::LC, false, SideOfBall::Defense, {-10, 0});
  wr.isReceiver = true;
  wr.ChangeState(&block);
  cb.ChangeState(&ai);
  // The contact is reported from both sides, since either player may be the one whose handler
  // runs; neither may start an engagement with a receiver who has no ball yet.
  wr.HandlePlayerCollision(&cb);
  cb.HandlePlayerCollision(&wr);
  EXPECT_EQ(wr.GetCurrentState(), &block);
  EXPECT_EQ(cb.GetCurrentState(), &ai);
  wr.hasBall = true;  // after the catch he engages like anyone
  cb.HandlePlayerCollision(&wr);
  EXPECT_EQ(cb.GetCurrentState(), &engage);
  // An engaged player touched by a carrier does not re-enter.
  const State* prev = cb.GetPreviousState();
  cb.HandlePlayerCollision(&wr);
  EXPECT_EQ(cb.GetPreviousState(), prev);
}

TEST_F(EngagementTest, BothEngageOnFirstContactAndTheDrawDecides) {
  StateManager& blocker = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 10);
  // The away group is mirrored, so local x = -2 is world x = 2, in front of the blocker; the
  // quarterback stands behind him at -8.
  StateManager& rusher = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-2, 0}, 10);
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {-8, 0}, 10);
  ref.currentBallCarrier = &qb;
  qb.hasBall = true;
  blocker.targetPlayer = &rusher;
  blocker.ChangeState(&block);
  rusher.ChangeState(&block);  // stands still: no target
  int frames = 0;
  // The blocker has to walk until the two colliders of radius 0.4 touch, at about 0.8 between
  // centres. The limit keeps a missed contact from looping for ever.
  while (blocker.GetCurrentState() != &engage && frames < 60) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(blocker.GetCurrentState(), &engage);
  EXPECT_EQ(rusher.GetCurrentState(), &engage);
  EXPECT_EQ(blocker.playerEngagedWith, &rusher);
  // Each draws from [0, 20): below 10 wins. The blocker wins, the rusher loses.
  const float engagedX = rusher.LocalPosition().x;
  // The numbers are taken in order: 3 is below the blocker's level of 10 and wins, 15 is not below
  // the rusher's 10 and loses.
  rng.ints = {3, 15};
  Frames(51);
  EXPECT_EQ(blocker.GetCurrentState(), &block);
  EXPECT_EQ(blocker.beforeEngagementState, &block);
  EXPECT_EQ(rusher.GetCurrentState(), &lose);
  EXPECT_TRUE(Anim(rusher).Played("Thrown"));
  Frames(30);
  // Local x falls by 2 while world x rises by 2, because the away side is mirrored.
  EXPECT_NEAR(rusher.LocalPosition().x, engagedX - 2, 0.06);  // pushed back toward his own goal
  frames = 0;
  while (rusher.GetCurrentState() == &lose && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(rusher.GetCurrentState(), &ai);  // back after 1.5 s, carrier on the other team
  // The 30 frames already run count towards the recovery. The tolerance of 0.05 s is two and a
  // half frames, which covers the frame in which the state was entered.
  EXPECT_NEAR(static_cast<float>(30 + frames) * 0.02f, 1.5f, 0.05f);
}

TEST_F(EngagementTest, ABeatenCarrierIsTackledWhereHeStands) {
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0}, 10);
  StateManager& lb = AddPlayer(Position::MLB, false, SideOfBall::Defense, {-0.5f, 0}, 10);
  // Set through the referee's method, not by writing the field, so that the player's own carrier
  // flag is raised too.
  ref.SetCurrentBallCarrier(&rb);
  rb.ChangeState(&block);  // stands still
  lb.ChangeState(&block);
  Frame();
  ASSERT_EQ(rb.GetCurrentState(), &engage);
  rng.ints = {12};  // the carrier loses; the tackle ends the play before the tackler draws
  Frames(51);
  ASSERT_EQ(ref.tackles.size(), 1u);
  EXPECT_EQ(ref.tackles[0].carrier, &rb);
  EXPECT_EQ(ref.tackles[0].tackler, &lb);
  EXPECT_TRUE(Anim(rb).Played("Tackled"));
}

TEST_F(EngagementTest, ASecondOpponentMakesTheEngagedPlayerLoseNextFrame) {
  StateManager& blocker = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 10);
  StateManager& rusher = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-0.5f, 0}, 10);
  blocker.ChangeState(&block);
  rusher.ChangeState(&block);
  Frame();
  ASSERT_EQ(blocker.GetCurrentState(), &engage);
  // These frames add up to far less than the one-second engagement, so the loss that follows can
  // only come from the second opponent.
  Frames(5);
  EXPECT_EQ(blocker.GetCurrentState(), &engage);
  // At world (0, -0.7) he is 0.7 from the blocker and touches him, but about 0.86 from the rusher
  // at (0.5, 0), which is beyond the 0.8 at which colliders meet.
  StateManager& second = AddPlayer(Position::LDT, false, SideOfBall::Defense, {0, -0.7f}, 10);
  second.ChangeState(&ai);
  Frame();  // contact: the blocker re-enters his engagement, and loses in the same frame's pass
  Frame();
  EXPECT_EQ(blocker.GetCurrentState(), &lose);
  EXPECT_EQ(second.GetCurrentState(), &ai);  // the newcomer did not engage
}

TEST_F(EngagementTest, LevelZeroAloneLosesAndEmptyClipListsPlayNothing) {
  audio.engage.clear();
  audio.thrown.clear();
  StateManager& a = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 0);
  // World x = 20 is out of reach: the engagement is started by hand, and when the draw comes no
  // opponent is near.
  StateManager& b = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-20, 0}, 5);
  a.ChangeState(&block);
  a.HandlePlayerCollision(&b);  // no engage clip to play
  ASSERT_EQ(a.GetCurrentState(), &engage);
  // With an empty range the random source returns its lower bound, 0. That is not below level 0,
  // so the player loses.
  Frames(51);  // nobody inside the radius: the draw range is empty
  EXPECT_EQ(a.GetCurrentState(), &lose);
  for (const auto& s : audio.sources) EXPECT_TRUE(s->clips.empty());
}

TEST_F(EngagementTest, RecoveryTargets) {
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {-5, 0});
  StateManager& theirCarrier = AddPlayer(Position::RB, false, SideOfBall::Offense, {-5, 3});
  ref.parkOnPlayEnd = false;  // a carrier entering the state is tackled; watch him recover
  // An otherwise unused state, so finding a player in it shows that he went back to what he did
  // before the engagement.
  State before;
  struct Case {
    const char* name;
    bool homeSide;  // home: Player1
    SideOfBall side;
    Position pos;
    bool hasBall;
    bool controlled;
    StateManager* carrier;
    const State* expect;
  };
  // The ball comes first, then the side: a defender looks at which team carries it, and only the
  // lineman blocks for his own carrier, while the quarterback returns to his earlier state.
  const Case cases[] = {
      {"user carrier", true, SideOfBall::Offense, Position::RB, true, false, nullptr, &user},
      {"computer carrier", false, SideOfBall::Offense, Position::RB, true, false, nullptr, &ai},
      {"steered defender", true, SideOfBall::Defense, Position::MLB, false, true, &theirCarrier, &user},
      {"defender, no carrier", true, SideOfBall::Defense, Position::MLB, false, false, nullptr, &ai},
      {"defender, own team has it", true, SideOfBall::Defense, Position::MLB, false, false, &qb, &block},
      {"defender, other team has it", true, SideOfBall::Defense, Position::MLB, false, false, &theirCarrier, &ai},
      {"lineman, own carrier", true, SideOfBall::Offense, Position::LT, false, false, &qb, &block},
      {"quarterback, own carrier", true, SideOfBall::Offense, Position::QB, false, false, &qb, &before},
      {"lineman, no carrier", true, SideOfBall::Offense, Position::LT, false, false, nullptr, &before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateManager& p = AddPlayer(c.pos, c.homeSide, c.side, {10, 0});
    p.hasBall = c.hasBall;
    p.beforeEngagementState = &before;
    ref.currentBallCarrier = c.carrier;
    ref.currentControlledDefender = c.controlled ? &p : nullptr;
    p.ChangeState(&lose);
    // 75 frames are exactly 1.5 s and the player is still down; the two further frames carry the
    // timer past its limit.
    Frames(75);
    EXPECT_EQ(p.GetCurrentState(), &lose);
    Frames(2);
    EXPECT_EQ(p.GetCurrentState(), c.expect);
    p.gameObject()->SetActive(false);
  }
}

// Two physics steps per frame: the frame's justEngaged flag is still up in the second step.
class TwoStepEngagementTest : public EngagementTest {
 protected:
  TwoStepEngagementTest() : EngagementTest(TwoSteps()) {}
  // Static, because it is called for the base class's argument, before this object's own part
  // exists.
  static EngineConfig TwoSteps() {
    EngineConfig c;
    // One frame of 0.04 s holds two fixed steps of 0.02 s, so the same contact is reported twice
    // in a frame.
    c.frameTime = 0.04;
    c.fixedStep = 0.02;
    return c;
  }
};

TEST_F(TwoStepEngagementTest, ContactOfAnEarlierStepIsNotANewEngagement) {
  StateManager& blocker = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 10);
  StateManager& rusher = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-0.5f, 0}, 10);
  blocker.ChangeState(&block);
  rusher.ChangeState(&block);
  Frame();
  EXPECT_EQ(blocker.GetCurrentState(), &engage);
  EXPECT_EQ(rusher.GetCurrentState(), &engage);
  // If the second step had counted as a new engagement, the previous state would be the engagement
  // too.
  EXPECT_NE(blocker.GetPreviousState(), &engage);
  EXPECT_NE(rusher.GetPreviousState(), &engage);
  Frame();
  EXPECT_EQ(blocker.GetCurrentState(), &engage);  // no instant loss
  EXPECT_EQ(rusher.GetCurrentState(), &engage);
}

class BlockingTest : public PlayerStatesFixture {};

TEST_F(BlockingTest, BlockerWalksToHisManAndGivesUpOnACarrierPastFour) {
  StateManager& lt = AddPlayer(Position::LT, true, SideOfBall::Offense, {0, 0}, 0);
  StateManager& de = AddPlayer(Position::LDE, false, SideOfBall::Defense, {-10, 0});  // world 10
  lt.targetPlayer = &de;
  lt.speedBoostPowerUpActive = true;
  lt.moveSpeedModifier = 1.5f;
  lt.ChangeState(&block);
  Frame();
  // The boost flag and the modifier of 1.5 are both set, yet one frame covers only 5 x 0.02 = 0.1.
  EXPECT_NEAR(lt.WorldPosition().x, 5 * 0.02f, 1e-5);  // base speed, no boost
  EXPECT_EQ(blockPlayer.ptb, &de);
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {4, 4});
  ref.currentBallCarrier = &rb;
  Frame();
  EXPECT_EQ(lt.GetCurrentState(), &block);
  // Local x = 4 did not make him give up and 4.5 does, so the limit itself still counts as within
  // range.
  rb.SetLocalPosition({4.5f, 4});
  Frame();
  EXPECT_EQ(lt.GetCurrentState(), &ai);
  EXPECT_TRUE(lt.shouldAttack);
}

TEST_F(BlockingTest, PassProtectionPicksUpTheLastRusherInRange) {
  actions::PassBlockAction pick;
  State protect;
  protect.updateActions = {&pick};
  StateManager& rt = AddPlayer(Position::RT, true, SideOfBall::Offense, {0, 0});
  rt.ChangeState(&protect);
  Frame();
  EXPECT_EQ(rt.GetCurrentState(), &protect);
  StateManager& a = AddPlayer(Position::RDE, false, SideOfBall::Defense, {-1.5f, 0});
  // He stands about 1.8 away and `a` only 1.5, but he was added later and is the one picked: the
  // last match counts, not the nearest.
  StateManager& b = AddPlayer(Position::RDT, false, SideOfBall::Defense, {-1.5f, 1});
  // A team-mate nearer than both rushers, and added after them, who must not be picked.
  AddPlayer(Position::TE, true, SideOfBall::Offense, {0, 1});
  (void)a;
  // With the first frame this makes 50, or 1.00 s. The rushers came after the first check, so they
  // go unnoticed until the next one.
  Frames(49);  // next check at 1 s
  EXPECT_EQ(rt.GetCurrentState(), &protect);
  Frames(2);
  EXPECT_EQ(rt.GetCurrentState(), &block);
  EXPECT_EQ(rt.targetPlayer, &b);
}

}  // namespace
}  // namespace kx::test
