// Whole downs with the authored player states against the recording referee.
#include <filesystem>

#include "game/core/content.h"
#include "game/match/field_zones.h"
#include "game/match/state_library.h"
#include "match_fixture.h"

namespace kx::test {
namespace {

/// Engine draws, with every integer draw remembered.
class RecordingRandom : public RandomSource {
 public:
  explicit RecordingRandom(Random& r) : inner(r) {}
  EngineRandomSource inner;
  struct Draw {
    int a, b, value;
  };
  std::vector<Draw> ints;
  // The bounds are stored with the value so that a test can pick out one kind of draw by its
  // range, as the pass test does with 0 and 4. Float and circle draws pass through unrecorded.
  int Int(int a, int b) override {
    const int v = inner.Int(a, b);
    ints.push_back({a, b, v});
    return v;
  }
  float Float(float a, float b) override { return inner.Float(a, b); }
  Vec2 InsideUnitCircle() override { return inner.InsideUnitCircle(); }
};

// Stages a down in a fixed order: Order fills the plays, AddPlayer makes the players, Presnap
// hands out their states, and RunUntil steps frames until the wanted moment. The snap itself comes
// from the quarterback's state through the referee's onHike, not from the test. A test that plays
// several downs calls ResetScene between them.
class ScrimmageTest : public MatchFixture {
 protected:
  ScrimmageTest() : assets(KX_DATA_DIR), draws(engine.random()) {
    // Both sets of types are registered before the files that use them are loaded.
    RegisterContentTypes(assets);
    RegisterPlayerStateTypes(assets);
    std::vector<std::string> files;
    // A directory iterator gives its entries in no specified order, so the state files must load
    // correctly in whatever order they arrive.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KX_DATA_DIR) / "states"))
      files.push_back("states/" + e.path().filename().string());
    // The result is only stored here, because a fatal assertion cannot be used in a constructor.
    // SetUp checks it before each test body.
    report = assets.LoadFiles(files);
    if (auto* d = assets.Get<PlayerStateDatabaseAsset>("Player State Database")) d->CopyTo(db);
    // These shortcuts are read after CopyTo, so that they point at the authored states and not at
    // what db held before.
    engageStatePtr = db.engageState;
    loseStatePtr = db.loseEngagementState;
    diveStatePtr = S("Dive");
    // The recorder wraps the engine's own generator, so seeding engine.random() in a test still
    // decides the draws made through the context.
    ctx.random = &draws;
    ref.gameType = GameType::SeasonMode;
    ref.onHike = [this] { Snap(); };
    offense.SetName("Offense Play");
    defense.SetName("Defense Play");
    offense.formation = &offenseFormation;
    defense.formation = &defenseFormation;
    // Positions left from the fixture's setup would otherwise be found beside those a test adds
    // with Order.
    offense.positions.clear();
    defense.positions.clear();
    offenseFormation.positionsList.clear();
    defenseFormation.positionsList.clear();
    ref.offensePlay = &offense;
    ref.defensePlay = &defense;
  }
  void SetUp() override { ASSERT_TRUE(report.ok()) << report.ToString(); }

  const State* S(const char* name) { return assets.Get<State>(name); }

  /// A position of a play: its spot, pre-snap and first in-play state and block target.
  void Order(bool offenseSide, Position p, Vec2 spot, const char* presnap, const char* initial, Position target = Position::LT) {
    (offenseSide ? offenseFormation : defenseFormation).positionsList.push_back({p, {spot.x, spot.y}});
    // The play data holds pointers to non-const states while S returns const ones, hence the
    // casts. A null presnap leaves the field unset, and Presnap then falls back to the default
    // state. The initial state has no such fallback.
    PlayData d;
    d.position = p;
    d.playerToBlock = target;
    if (presnap) d.presnapState = const_cast<State*>(S(presnap));
    d.initialPlayState = const_cast<State*>(S(initial));
    (offenseSide ? offense : defense).positions.push_back(d);
  }

  /// The referee's pre-snap: the quarterback holds the ball, everybody takes his pre-snap state.
  void Presnap(StateManager& qb) {
    // The carrier is set before any state is entered, so pre-snap states already find the ball
    // with the quarterback. It is also why a hand-off shows up as the second entry in
    // ref.carriers.
    ref.SetCurrentBallCarrier(&qb);
    for (StateManager* p : ref.allPlayersList) {
      const Play& play = p->possession == SideOfBall::Offense ? offense : defense;
      // The default is written first and replaced only if the play names a state for this
      // position. Writing it each time also keeps a state from an earlier down from lingering.
      p->presnapState = db.defaultPresnapState;
      if (const PlayData* d = play.FindPosition(p->PlayerPosition); d && d->presnapState)
        p->presnapState = static_cast<State*>(d->presnapState.get());
      p->ChangeState(p->presnapState);
    }
  }
  /// The snap (the quarterback's hike calls it).
  void Snap() {
    // The play is marked live before the states change, so a state that looks at inPlay on entry
    // sees the snap as done.
    ref.inPlay = true;
    for (StateManager* p : ref.allPlayersList) {
      p->AnimSetBool("PlayStart", true);
      // The user's defender skips the first state his play gives him. With no controlled defender
      // set, everybody follows his play.
      p->ChangeState(p == ref.currentControlledDefender ? db.userControlled : p->initialPlayState);
    }
  }
  /// Frames until `done` holds or `seconds` pass; true when it held.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    // A frame is 0.02 s, so a limit of 2 s allows 100 frames. The condition is checked after each
    // frame, so at least one frame runs even if it already holds, and the scene is left as it was
    // on the first frame where it did.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  // inPlay is also false before the snap; the hike count keeps that wait from passing for a
  // finished play.
  bool PlayOver() const { return !ref.inPlay && ref.hikes > 0; }

  /// Removes every player and order, for the next down of a loop.
  void ResetScene() {
    // The frame that follows lets any removal put off by the engine finish before the next down
    // adds players. The lists are cleared only after that, since they hold pointers to the
    // destroyed players.
    for (StateManager* p : ref.allPlayersList) Destroy(p->gameObject());
    Frame();
    ref.allPlayersList.clear();
    ref.carriers.clear();
    ref.tackles.clear();
    ref.touchdowns.clear();
    ref.inPlay = false;
    ref.hikes = 0;
    // This would otherwise point at a destroyed player when the next down begins.
    ref.currentBallCarrier = nullptr;
    pass.throws.clear();
    awayTeam.playerDataSets.clear();
    homeTeam.playerDataSets.clear();
    offense.positions.clear();
    defense.positions.clear();
    offenseFormation.positionsList.clear();
    defenseFormation.positionsList.clear();
  }

  AssetDatabase assets;
  LoadReport report;
  // Not cleared by ResetScene, so draws from earlier downs stay in the list and a test has to
  // remember where its own begin.
  RecordingRandom draws;
  Formation offenseFormation, defenseFormation;
  Play offense, defense;
};

TEST_F(ScrimmageTest, AComputerRunEndsInATackleOrATouchdown) {
  // Counts the seeds whose run crosses the line. A single run may well be stopped short, so the
  // check is made over all three.
  int gained = 0;
  for (std::uint64_t seed : {1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    engine.random().Seed(seed);
    SetLOS(20);  // the computer attacks -x from the user's 20
    Endzone& goal = *engine.CreateObject("Left End Zone")->AddComponent<Endzone>(&ref);
    goal.teamThatCanScore = &awayTeam;
    auto* box = goal.gameObject()->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->size = {10, 20};
    goal.transform().localPosition = {-55, 0, 0};
    offense.playType = PlayType::Run;
    Order(true, Position::QB, {-1, 0}, "QB Presnap", "QB Handoff");
    Order(true, Position::RB, {-5, 0}, nullptr, "RB Handoff Run");
    // Blockers are paired with the rusher at the same y: the left tackle meets the right end at 2,
    // the right tackle the left end at -2.
    Order(true, Position::LT, {-0.5f, 2}, nullptr, "Block", Position::RDE);
    Order(true, Position::RT, {-0.5f, -2}, nullptr, "Block", Position::LDE);
    Order(false, Position::LDE, {-1, -2}, nullptr, "Rush");
    Order(false, Position::RDE, {-1, 2}, nullptr, "Rush");
    Order(false, Position::MLB, {-5, 0}, nullptr, "Rush");
    StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {}, 12);
    StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {}, 12);
    StateManager& lt = AddPlayer(Position::LT, false, SideOfBall::Offense, {}, 10);
    AddPlayer(Position::RT, false, SideOfBall::Offense, {}, 10);
    AddPlayer(Position::LDE, true, SideOfBall::Defense, {}, 10);
    StateManager& rde = AddPlayer(Position::RDE, true, SideOfBall::Defense, {}, 10);
    AddPlayer(Position::MLB, true, SideOfBall::Defense, {}, 10);
    Presnap(qb);
    // By the end of Presnap the ordered position RDE has become a pointer to the player, so the
    // defenders must be added before it is called.
    EXPECT_EQ(lt.targetPlayer, &rde);
    // He was ordered to {-1, 0}; the half yard in y is added when he takes his spot.
    EXPECT_EQ(qb.LocalPosition(), (Vec2{-1, 0.5f}));
    // 60 s is a ceiling of 3000 frames for a play that never ends, not an expected length.
    ASSERT_TRUE(RunUntil([&] { return PlayOver(); }, 60));
    EXPECT_EQ(ref.hikes, 1);  // the computer snapped after 2 s
    ASSERT_GE(ref.carriers.size(), 2u);
    EXPECT_EQ(ref.carriers[1], &rb);  // handed off
    // A sum of exactly one rules out a play with no ending, a second tackle, and a tackle counted
    // together with a touchdown.
    EXPECT_EQ(ref.tackles.size() + ref.touchdowns.size(), 1u);
    if (!ref.tackles.empty()) {
      EXPECT_EQ(ref.tackles[0].carrier, &rb);
      EXPECT_NE(ref.tackles[0].tackler, nullptr);
    }
    // Adds 1 when the back ended beyond local x = 0. He lines up at -5, so positive x means yards
    // gained whichever way the offense faces.
    gained += rb.LocalPosition().x > 0;
    for (StateManager* p : ref.allPlayersList) EXPECT_EQ(p->GetCurrentState(), nullptr);  // parked
    // The end zone is not in allPlayersList, so ResetScene would leave it standing and each seed
    // would add another.
    Destroy(goal.gameObject());
    ResetScene();
  }
  EXPECT_GT(gained, 0);  // some runs get past the line
}

TEST_F(ScrimmageTest, AComputerPassReachesTheThrowWithItsReceiverChoice) {
  // Collects the receivers thrown to across the seeds. A seed that ends in a sack adds nothing, so
  // at least two of the six must reach a throw.
  std::set<Position> targets;
  for (std::uint64_t seed : {3u, 11u, 99u, 123u, 5u, 8u}) {
    SCOPED_TRACE(seed);
    engine.random().Seed(seed);
    offense.playType = PlayType::Pass;
    Order(true, Position::QB, {-1, 0}, "QB Presnap", "QB Pass Drop");
    Order(true, Position::WR1, {0, 7}, nullptr, "WR Go Route");
    Order(true, Position::WR2, {0, -7}, nullptr, "WR Slant Route");
    Order(true, Position::WR3, {-1, 5}, nullptr, "WR Go Route");
    Order(true, Position::TE, {0, -3}, nullptr, "TE Out Route");
    Order(true, Position::C, {0, 0}, nullptr, "Pass Block");
    Order(false, Position::LDE, {-2, 1}, nullptr, "Rush");
    Order(false, Position::LC, {-4, 7}, nullptr, "Man Cover", Position::WR1);
    Order(false, Position::MLB, {-6, 0}, nullptr, "Zone Drop");
    StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {}, 8);
    for (Position p : {Position::WR1, Position::WR2, Position::WR3, Position::TE, Position::C})
      AddPlayer(p, false, SideOfBall::Offense, {}, 8);
    StateManager& lde = AddPlayer(Position::LDE, true, SideOfBall::Defense, {}, 8);
    StateManager& lc = AddPlayer(Position::LC, true, SideOfBall::Defense, {}, 8);
    AddPlayer(Position::MLB, true, SideOfBall::Defense, {}, 8);
    Presnap(qb);
    EXPECT_TRUE(qb.canPass);
    EXPECT_EQ(lc.targetPlayer, ref.GetPlayerByPosition(Position::WR1));
    // Marks where this down's draws begin, so that the search below cannot pick up a throw from an
    // earlier seed.
    const std::size_t drawsBefore = draws.ints.size();
    // Stops at the throw or at the end of the play, whichever comes first. Both are valid results,
    // because the rush can win on some seeds.
    ASSERT_TRUE(RunUntil([&] { return !pass.throws.empty() || PlayOver(); }, 20));
    if (pass.throws.empty()) {
      // Sacked before the throw.
      ASSERT_EQ(ref.tackles.size(), 1u);
      EXPECT_EQ(ref.tackles[0].carrier, &qb);
    } else {
      ASSERT_EQ(pass.throws.size(), 1u);
      EXPECT_EQ(pass.throws[0].first, &qb);
      // The throw's draw from [0, 4): 1 WR2, 2 WR3, 0 and 3 WR1.
      int r = -1;
      // The last draw with these bounds wins, being the one nearest the throw. If none was made, r
      // stays -1 and the assertion below fails.
      for (std::size_t i = drawsBefore; i < draws.ints.size(); ++i)
        if (draws.ints[i].a == 0 && draws.ints[i].b == 4) r = draws.ints[i].value;
      ASSERT_NE(r, -1);
      const Position expect = r == 1 ? Position::WR2 : r == 2 ? Position::WR3 : Position::WR1;
      EXPECT_EQ(pass.throws[0].second, expect);
      targets.insert(expect);
      // Throwing leaves the quarterback without a state, although no tackle has ended the play.
      EXPECT_EQ(qb.GetCurrentState(), nullptr);
      EXPECT_TRUE(qb.hasBall);  // the pass module takes it from here
    }
    (void)lde;
    ResetScene();
  }
  EXPECT_GE(targets.size(), 2u);  // the seeds reach the throw with different receivers
}

TEST_F(ScrimmageTest, BlockersEngageTheirManAndGiveUpWhenTheBallChangesHands) {
  offense.playType = PlayType::Run;
  Order(true, Position::QB, {-1, 0}, "QB Presnap", "QB Handoff");
  Order(true, Position::RB, {-5, 0}, nullptr, "RB Handoff Run");
  Order(true, Position::LT, {-0.5f, 2}, nullptr, "Block", Position::RDE);
  // No target is passed, so Order's default of LT applies. That is the man opposite, and the two
  // block each other.
  Order(false, Position::RDE, {-1.5f, 2}, nullptr, "Block");  // holds his ground
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {}, 10);
  AddPlayer(Position::RB, true, SideOfBall::Offense, {}, 10);
  StateManager& lt = AddPlayer(Position::LT, true, SideOfBall::Offense, {}, 10);
  StateManager& rde = AddPlayer(Position::RDE, false, SideOfBall::Defense, {}, 10);
  Presnap(qb);
  input.virtualDown = {"Action"};  // the user snaps
  Frame();
  ASSERT_EQ(ref.hikes, 1);
  // RunUntil returns on the very frame the blocker engages, which is what lets the next check show
  // that his opponent changed state in the same step.
  ASSERT_TRUE(RunUntil([&] { return lt.GetCurrentState() == db.engageState; }, 3));
  EXPECT_EQ(rde.GetCurrentState(), db.engageState);  // both, on the same step
  EXPECT_EQ(lt.playerEngagedWith, &rde);
  // After the draw each is back in his block state or beaten.
  ASSERT_TRUE(RunUntil([&] { return lt.GetCurrentState() != db.engageState; }, 2));
  EXPECT_TRUE(lt.GetCurrentState() == db.blockState || lt.GetCurrentState() == db.loseEngagementState);
  // A turnover: the defender runs the other way; past 4 yards the blocker pursues.
  ref.SetCurrentBallCarrier(&rde);
  // Half a yard past the limit of 4, so a single frame is enough for the blocker to give up his
  // block.
  rde.SetLocalPosition({4.5f, 8});
  // The blocker may have just lost his engagement, so he is put back into the block state to make
  // the start of this part the same either way.
  lt.ChangeState(db.blockState);
  Frame();
  EXPECT_EQ(lt.GetCurrentState(), db.aiControlled);
  EXPECT_TRUE(lt.shouldAttack);
}

/// The user's controls through the engine's input and a scripted feed.
class UserScrimmageTest : public ScrimmageTest {
 protected:
  // keys and stick are declared before engineInput, so both are built by the time it is
  // constructed on them.
  UserScrimmageTest() : engineInput(keys, stick) {
    // Takes the place of the fixture's input, so virtualDown has no say in these tests; presses
    // come from the script and steering from the stick.
    ctx.input = &engineInput;
    keys.AddSource(&script);
    // Input advances at the start of the engine frame, so a tap scripted for Next() is there when
    // the players update in that same frame.
    engine.AddHook(FramePhase::BeginFrame, [this] { keys.BeginFrame(); });
  }
  /// The frame number the input will count for the next engine frame.
  std::uint64_t Next() const { return keys.Frame() + 1; }
  Input keys;
  VirtualJoystick stick;
  ScriptedInput script;
  EngineMatchInput engineInput;
};

TEST_F(UserScrimmageTest, TheUserSteersBoostsAndRunsOverTacklersFromScriptedInput) {
  // A user run: the user's back takes the hand-off and is steered.
  offense.playType = PlayType::Run;
  Order(true, Position::QB, {-1, 0}, "QB Presnap", "QB Handoff");
  Order(true, Position::RB, {-5, 0}, nullptr, "RB Handoff Run");
  Order(false, Position::MLB, {2.8f, -6}, nullptr, "Block");  // stands in his path
  StateManager& qb = AddPlayer(Position::QB, true, SideOfBall::Offense, {}, 10);
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {}, 10);
  StateManager& mlb = AddPlayer(Position::MLB, false, SideOfBall::Defense, {}, 10);
  Presnap(qb);
  // The tap has to be scripted before Frame runs, because Next() names the frame about to start.
  script.TapButton(Next(), "Action");  // the snap
  Frame();
  ASSERT_EQ(ref.hikes, 1);
  // The user's back changes to the user-controlled state when he receives the ball, so steering
  // him makes sense only from here on.
  ASSERT_TRUE(RunUntil([&] { return ref.currentBallCarrier == &rb; }, 2));
  EXPECT_EQ(rb.GetCurrentState(), db.userControlled);
  EXPECT_TRUE(rb.userControlledPlayerIndicator.shown);
  const Vec2 start = rb.WorldPosition();
  // This push has a length of only about 0.42, yet the back must cover a whole frame's distance at
  // activeSpeed: the stick gives direction, not pace.
  stick.SetInput(0.3f, -0.3f);
  Frame();
  EXPECT_NEAR(Distance(rb.WorldPosition(), start), rb.activeSpeed * 0.02f, 1e-4);  // full speed
  script.TapButton(Next(), "PassX");
  Frame();
  EXPECT_TRUE(rb.speedBoostPowerUpActive);
  EXPECT_EQ(rb.speedBoostCount, 1);
  script.TapButton(Next(), "PassB");
  Frame();
  EXPECT_TRUE(rb.plowTruckPowerUpActive);
  // A carrier pressing "Action" does not dive.
  script.TapButton(Next(), "Action");
  Frame();
  EXPECT_EQ(rb.GetCurrentState(), db.userControlled);
  // Run straight into the linebacker: the plow truck beats him outright.
  stick.SetInput(0, -1);
  // The stick now points straight down in y, toward the linebacker ordered to y = -6. The plow
  // truck is still active from the tap above, and the contact has to come within 3 s.
  ASSERT_TRUE(RunUntil([&] { return mlb.GetCurrentState() == db.loseEngagementState; }, 3));
  // The carrier never leaves the user's control, so the contact cost him neither an engagement nor
  // a tackle.
  EXPECT_EQ(rb.GetCurrentState(), db.userControlled);
  EXPECT_TRUE(ref.tackles.empty());
}

TEST_F(UserScrimmageTest, TheUsersDefenderDivesAtTheCarrier) {
  offense.playType = PlayType::Run;
  Order(true, Position::QB, {-1, 0}, "QB Presnap", "QB Handoff");
  Order(true, Position::RB, {-5, 0}, nullptr, "RB Handoff Run");
  Order(false, Position::MLB, {-4, 3}, nullptr, "Rush");
  StateManager& qb = AddPlayer(Position::QB, false, SideOfBall::Offense, {}, 10);
  StateManager& rb = AddPlayer(Position::RB, false, SideOfBall::Offense, {}, 10);
  StateManager& mlb = AddPlayer(Position::MLB, true, SideOfBall::Defense, {}, 10);
  // Set before the snap, because Snap compares each player with this pointer to decide who gets
  // the user-controlled state.
  ref.currentControlledDefender = &mlb;
  mlb.SetCurrentUserControlledPlayer(true);
  Presnap(qb);
  // The computer's quarterback snaps by himself after 2 s, so no button is scripted and 3 s leaves
  // room to spare.
  ASSERT_TRUE(RunUntil([&] { return ref.hikes > 0; }, 3));
  EXPECT_EQ(mlb.GetCurrentState(), db.userControlled);
  ASSERT_TRUE(RunUntil([&] { return ref.currentBallCarrier == &rb; }, 2));
  // The direction is worked out once and held for five frames, 0.1 s, while the carrier keeps
  // moving. The dive need not hit him; only its start and its end are checked.
  const Vec2 toward = UnitOrZero(rb.WorldPosition() - mlb.WorldPosition());
  stick.SetInput(toward.x, toward.y);
  Frames(5);
  script.TapButton(Next(), "Action");
  Frame();
  EXPECT_EQ(mlb.GetCurrentState(), diveStatePtr);
  // The dive direction has to be close to unit length. A zero direction, as from an idle stick,
  // would fail here, while 0.99 leaves room for rounding.
  EXPECT_GT(mlb.diveDir.Length(), 0.99f);
  // The dive must not last forever: within 3 s the defender leaves the state or the play ends,
  // perhaps by his own tackle.
  EXPECT_TRUE(RunUntil([&] { return mlb.GetCurrentState() != diveStatePtr || PlayOver(); }, 3));
}

}  // namespace
}  // namespace kx::test
