// Meters, kick distance and direction, kick and pass flights, the catch draw, throw points.
#include <cmath>

#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

// Checks the weighted draw that settles a pass. Only the speed part of the weather changes the
// incomplete weight in these rows: calm keeps 15, medium gives 17 and fast 19, for rain and snow
// alike.
TEST(CatchDraw, WeightsAndOutcomes) {
  const std::pair<WeatherCondition, int> weights[] = {
      {WeatherCondition::clearCalm, 15}, {WeatherCondition::rainMed, 17},  {WeatherCondition::snowMed, 17},
      {WeatherCondition::rainFast, 19},  {WeatherCondition::snowFast, 19}, {WeatherCondition::snowCalm, 15}};
  for (auto [w, m] : weights) EXPECT_EQ(IncompleteWeight(15, w), m);
  // The draw r falls into consecutive bands: incomplete up to 15, then o numbers for the receiver,
  // then d for the defender. With o = 10 and d = 10, 25 is still complete and 26 is intercepted;
  // with o = 0 the interceptions start at 16.
  struct Case {
    int r, o, d;
    bool rec, def;
    CatchOutcome out;
  } cases[] = {{15, 10, 0, true, false, CatchOutcome::Incomplete},  {16, 10, 0, true, false, CatchOutcome::Complete},
               {24, 10, 0, true, false, CatchOutcome::Complete},    {25, 10, 10, true, true, CatchOutcome::Complete},
               {26, 10, 10, true, true, CatchOutcome::Intercepted}, {16, 0, 10, false, true, CatchOutcome::Intercepted},
               {0, 0, 10, false, true, CatchOutcome::Incomplete}};
  for (const Case& c : cases) EXPECT_EQ(CatchDraw(c.r, c.o, 15, c.d, c.rec, c.def), c.out) << c.r;
}

TEST_F(RefereeTest, KickDistanceWindAndDirection) {
  KickBallHandler& kb = *ref->kbHandler;
  // The expected ends fit 30 + 2 x level at full power: level 5 gives 40 and level 10 gives 50,
  // while level 16 stops at 60 instead of 62. The weak level 0 kick is raised to 10. Wind 20 moves
  // the end by 10 yards along x, towards +x for windDir 1 and -x for 0, so the kick mirrored by
  // scale -1 gains from the wind that costs the other one.
  struct Case {
    float power;
    int level, wind, windDir;
    float scale, angle;
    Vec2 end;
  } cases[] = {{1, 10, 0, 0, 1, 0, {50, 0}},
               {1, 16, 0, 0, 1, 0, {60, 0}},
               {0.15f, 0, 0, 0, 1, 0, {10, 0}},
               {1, 5, 20, 1, 1, 0, {50, 0}},
               {1, 5, 20, 0, 1, 0, {30, 0}},
               {1, 5, 20, 0, -1, 0, {-50, 0}},
               {1, 5, 0, 0, 1, 20, {40 * std::cos(20 * 3.14159265f / 180), 40 * std::sin(20 * 3.14159265f / 180)}}};
  for (const Case& c : cases) {
    ref->actualWindSpeed = c.wind;
    ref->windDirection = c.windDir;
    kb.transform().localScale = {c.scale, 1, 1};
    kb.SetKickPower(c.power, c.level);
    kb.SetKickDirection(c.angle);
    EXPECT_NEAR(kb.GetKickEndPoint().x, c.end.x, 1e-3) << c.level << " " << c.wind;
    EXPECT_NEAR(kb.GetKickEndPoint().y, c.end.y, 1e-3);
  }
}

TEST_F(RefereeTest, MetersFillWrapAndSwing) {
  KickPowerBar& bar = *ref->kickPowerBar;
  bar.fillAmount = 0.15f;
  // 0.15 + 42 x 0.02 = 0.99, the last value below full; one more step would give 1.01, so the bar
  // starts again at its 0.15 floor.
  for (int i = 0; i < 42; ++i) bar.Fill(0.02f);
  EXPECT_NEAR(bar.GetPowerAmount(), 0.99f, 1e-4);
  bar.Fill(0.02f);
  EXPECT_FLOAT_EQ(bar.GetPowerAmount(), 0.15f);  // wrapped
  KickDirectionMeter& m = *ref->kickDirectionMeter;
  // The arrow swings from -20 to 20 degrees in 40/60 s and back in the same time, so a full cycle
  // takes 80/60 s.
  EXPECT_FLOAT_EQ(m.AngleAt(0), -20);
  EXPECT_FLOAT_EQ(m.AngleAt(40.0 / 60), 20);
  EXPECT_FLOAT_EQ(m.AngleAt(80.0 / 60), -20);
  // A negative arrow angle is read back in the 0 to 360 range, -10 as 350, and the arrow must
  // stand still after the reading.
  m.arrowAngle = -10;
  EXPECT_FLOAT_EQ(m.GetKickAngle(), 350);
  EXPECT_FALSE(m.shouldRotate);
  // The field-goal window seen from the kick spot faces the uprights on the kicker's side.
  m.transform().localPosition = {-20, 0, 0};
  m.SetAccuracyViewSlider(FacingDirection::Left);
  EXPECT_GT(m.sliderValue, 0);
  // The slider holds a fraction of a full circle. A window 0.75 to each side at distance 37 spans
  // about 2.32 degrees, or roughly 0.0065 of the circle.
  EXPECT_NEAR(m.sliderValue * 360, 2 * std::atan2(0.75f, 37.f) * 180 / 3.14159265f, 1e-3);
}

// Guards against a flight that is settled only when a frame happens to land near its end. A step
// far longer than the flight must clear the kicking flag and give the ball to the receiving team.
TEST_F(RefereeTest, AKickArrivingOnALongFrameStillCompletes) {
  Possess(&opponent, true, 0);
  ref->SetUpPunt(&opponent);
  ref->inPlay = true;
  KickBallHandler& kb = *ref->kbHandler;
  ref->kickBall->SetActive(true);
  kb.SetKickPower(1, 0);
  kb.SetKickDirection(0);
  kb.HandleKick();
  kb.Step(100);  // one step covers the whole flight
  EXPECT_FALSE(kb.kicking);
  EXPECT_FALSE(ref->isPunt());  // settled as not caught
  EXPECT_EQ(ref->GetWhoHasPossession(), &local);
}

TEST_F(RefereeTest, ACatcherOutOfBoundsDoesNotCatchAndThePlayIsSettled) {
  for (bool placeKick : {true, false}) {
    SCOPED_TRACE(placeKick ? "field goal" : "punt");
    // The field goal pass leaves HandleFGNoGood running; stopping it keeps it from acting during
    // the punt pass.
    ref->StopAllRoutines();
    Possess(&opponent, true, 0);
    if (placeKick) {
      RefereeTestAccess(*ref).kick() = KickKind::FieldGoal;
      ref->SetUpPlaceKick(&opponent);
    } else {
      ref->SetUpPunt(&opponent);
    }
    ref->inPlay = true;
    StateManager* kr = ref->ReceivingKRGroup().front();
    KickBallHandler& kb = *ref->kbHandler;
    ref->kickBall->SetActive(true);
    ref->kickBall->transform().localPosition = {20, 8.5f, 0};
    kr->SetWorldPosition({20, 9});
    kr->isOutOfBounds = true;
    Frames(1);  // physics sees the returner at his new spot
    // Start and end coincide, so the flight is over at the first step, with the ball half a yard
    // from the returner. Only his out of bounds flag stands between him and the catch.
    kb.startPos = {20, 8.5f};
    kb.endPoint = {20, 8.5f};
    kb.kicking = true;
    kb.Step(0.02f);
    EXPECT_NE(ref->currentBallCarrier, kr);
    EXPECT_FALSE(ref->inPlay);  // never left waiting for an outcome
    if (placeKick) {
      EXPECT_TRUE(ref->IsRunning("HandleFGNoGood"));
    } else {
      EXPECT_FLOAT_EQ(ref->currentLOS, 20);  // out of bounds at the returner's x
    }
  }
}

TEST_F(RefereeTest, ThrowPointsAreCutToTheThrowersRange) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Four Verticals");
  StateManager* qb = Player(Position::QB);
  StateManager* wr = Player(Position::WR1);
  qb->playerData.lvl = 5;
  qb->SetLocalPosition({-5, 0});
  wr->SetLocalPosition({40, 0});  // 45 yards away, standing still
  // No movement means no lead on the throw, which leaves the range limit and the scatter as the
  // only things that decide the distance.
  wr->lastMoveDir = {};
  ref->inPlay = true;
  ref->context->pass->PassBall(*qb, Position::WR1);
  EXPECT_TRUE(ref->pbHandler->passing);
  const Vec2 end = ref->pbHandler->endPoint;
  EXPECT_NEAR((end - Vec2{-5, 0}).Length(), 40, 2.5f);  // 30 + 2 x 5, scatter within 1.5 yards
  // The attempt counts when the ball is thrown, not when it is caught, and nobody is the carrier
  // while it is in the air.
  EXPECT_EQ(ref->Stats(&local).passAttempts, 1);
  EXPECT_EQ(ref->currentBallCarrier, nullptr);
}

// Throws at a receiver inside the field land where the completion check can accept them,
// whatever the scatter and the lead, in both directions of play.
TEST_F(RefereeTest, ThrowsAtAReceiverInsideTheFieldLandInsideIt) {
  // Receiver and running are given relative to the line of scrimmage, as if play went towards +x.
  // In the first row the receiver stands at 40 + 12 = 52 and runs deeper still, so the lead alone
  // would push the target further out.
  struct Case {
    const char* name;
    bool right;
    float los;
    Vec2 receiver, running;
  } cases[] = {
      {"deep near the goal, +x", true, 40, {12, 0}, {1, 0}},
      {"deep near the goal, -x", false, -40, {12, 0}, {1, 0}},
      {"along the upper sideline", true, 0, {8, 6.5f}, {0.6f, 0.8f}},
      {"along the lower sideline, -x", false, 10, {8, -6.5f}, {0.6f, -0.8f}},
      {"into the corner", true, 45, {8, 6}, {0.7f, 0.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Possess(&local, c.right, c.los);
    RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Four Verticals");
    StateManager* qb = Player(Position::QB);
    StateManager* wr = Player(Position::WR1);
    qb->playerData.lvl = 1;  // the widest scatter
    // The scatter is random, so each case is thrown many times. The players are put back before
    // each throw to give it the same start.
    for (int i = 0; i < 40; ++i) {
      qb->SetLocalPosition({-5, 0});
      wr->SetLocalPosition(c.receiver);
      wr->lastMoveDir = c.running;
      ref->inPlay = true;
      ref->context->pass->PassBall(*qb, Position::WR1);
      ASSERT_TRUE(ref->pbHandler->passing);
      const Vec2 end = ref->pbHandler->endPoint + Vec2{c.los, 0};  // the line marker's frame
      // Absolute values make one limit cover both ends, and the next line both sidelines.
      EXPECT_LE(std::fabs(end.x), kCatchableX);
      EXPECT_LE(std::fabs(end.y), kThrowMaxY);
      // Cleared so that the assertion in the next pass proves a new throw instead of reading the
      // flag of this one.
      ref->pbHandler->passing = false;
    }
  }
}

}  // namespace
}  // namespace kx::test
