/*
 * Checks what the field zones tell the referee when players or the kicked ball overlap them. Each
 * test places a trigger box with a zone component, puts players or a ball in or out of it, runs a
 * frame so that the overlap is noticed, and reads the calls recorded by the fixture's referee.
 * Moving something has no effect until the next frame.
 */
#include "game/match/field_zones.h"
#include "match_fixture.h"

namespace kx::test {
namespace {

class ZonesTest : public PlayerStatesFixture {
 protected:
  ZonesTest() {
    ref.inPlay = true;
    ref.gameType = GameType::SeasonMode;
  }
  template <class Z>
  Z& AddZone(const char* name, Vec2 center, Vec2 size) {
    // The box is given by its centre and full size: centre 55 and width 10 cover x from 50 to 60.
    // It goes on the same object as the zone, which is added last and receives the referee.
    GameObject* o = engine.CreateObject(name);
    o->transform().localPosition = {center.x, center.y, 0};
    auto* box = o->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->layer = 10;
    box->size = size;
    return *o->AddComponent<Z>(&ref);
  }
  GameObject& AddKickBall(Vec2 at) {
    GameObject* o = engine.CreateObject("Kick Ball");
    o->transform().localPosition = {at.x, at.y, 0};
    o->AddComponent<CircleCollider2D>()->radius = 0.2f;
    // The marker component is what tells the zones that this is the kicked ball and not just
    // another collider.
    o->AddComponent<KickBallMarker>();
    return *o;
  }
};

TEST_F(ZonesTest, ACarrierScoresInTheEndZoneOfHisTeamOnly) {
  Endzone& right = AddZone<Endzone>("Right End Zone", {55, 0}, {10, 20});
  right.teamThatCanScore = &homeTeam;
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {48, 0});
  // Stands inside the zone from the start without the ball, so the first frame shows that a
  // teammate's presence alone does not score.
  StateManager& blocker = AddPlayer(Position::LT, true, SideOfBall::Offense, {52, 5});
  rb.ChangeState(&user);
  Frame();
  EXPECT_TRUE(ref.touchdowns.empty());  // nobody with the ball inside
  ref.SetCurrentBallCarrier(&rb);
  rb.SetLocalPosition({50.5f, 0});
  Frame();
  ASSERT_EQ(ref.touchdowns.size(), 1u);
  EXPECT_EQ(ref.touchdowns[0], &rb);
  (void)blocker;
}

TEST_F(ZonesTest, ACarrierDownedInTheOtherEndZoneIsATouchbackUntilHeLeavesIt) {
  Endzone& left = AddZone<Endzone>("Left End Zone", {-55, 0}, {10, 20});
  left.teamThatCanScore = &awayTeam;
  // The zone covers x from -60 to -50, so -57 is inside it and -45, used below, is out on the
  // field.
  StateManager& kr = AddPlayer(Position::KR, true, SideOfBall::Offense, {-57, 0});
  kr.hasBall = true;
  Frame();
  EXPECT_TRUE(ref.isTouchback);
  kr.SetLocalPosition({-45, 0});
  Frame();
  EXPECT_FALSE(ref.isTouchback);
  EXPECT_TRUE(left.playerLeftEndZone);
  kr.SetLocalPosition({-57, 0});
  Frame();
  EXPECT_FALSE(ref.isTouchback);  // once left, this end zone no longer marks a touchback
  // Forgets that the carrier left. He is marked again without having to re-enter, since he is
  // still standing inside.
  left.ResetEZ();
  Frame();
  EXPECT_TRUE(ref.isTouchback);
}

TEST_F(ZonesTest, SidelineDownsTheCarrierFlagsPlayersAndReportsKicks) {
  OutOfBounds& up = AddZone<OutOfBounds>("Upper Sideline", {0, 10}, {120, 3});
  (void)up;
  // The band starts at y 8.5, so at 8.3 his centre is short of it and the edge of his collider
  // makes the contact. Without the ball he is flagged but not downed.
  StateManager& wr = AddPlayer(Position::WR1, true, SideOfBall::Offense, {10, 8.3f});
  StateManager& rb = AddPlayer(Position::RB, true, SideOfBall::Offense, {20, 0});
  ref.SetCurrentBallCarrier(&rb);
  rb.ChangeState(&user);
  Frame();
  EXPECT_TRUE(wr.isOutOfBounds);
  EXPECT_TRUE(ref.tackles.empty());
  wr.SetLocalPosition({10, 0});
  rb.SetLocalPosition({20, 8.2f});
  Frame();
  EXPECT_FALSE(wr.isOutOfBounds);
  ASSERT_EQ(ref.tackles.size(), 1u);
  EXPECT_EQ(ref.tackles[0].carrier, &rb);
  // Stepping out counts as a tackle with no tackler, so code reading these records must accept
  // null.
  EXPECT_EQ(ref.tackles[0].tackler, nullptr);
  EXPECT_EQ(ref.clockStops, 1);
  AddKickBall({-30, 9});
  Frame();
  ASSERT_EQ(ref.kickOutOfBounds.size(), 1u);
  EXPECT_FLOAT_EQ(ref.kickOutOfBounds[0], -30);
}

TEST_F(ZonesTest, UprightsCountOnlyTheKickBall) {
  Uprights& posts = AddZone<Uprights>("Right Uprights", {60, 0}, {1, 3});
  posts.teamThatCanScore = &awayTeam;
  AddPlayer(Position::WR1, true, SideOfBall::Offense, {60, 0});
  Frame();
  EXPECT_TRUE(ref.fieldGoals.empty());
  GameObject& ball = AddKickBall({60, 0});
  Frame();
  ASSERT_EQ(ref.fieldGoals.size(), 1u);
  EXPECT_EQ(ref.fieldGoals[0], &awayTeam);
  // The ball leaves for a frame so that its return counts as a new kick; the same zone then
  // reports an extra point, not a field goal.
  ball.transform().localPosition = {0, 0, 0};
  Frame();
  posts.isXP = true;
  ball.transform().localPosition = {60, 0, 0};
  Frame();
  EXPECT_EQ(ref.xps.size(), 1u);
}

}  // namespace
}  // namespace kx::test
