// Depth sorting of the players' sprites and the off-screen marker of the steered defender.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/match/state_manager.h"
#include "game/present/off_screen_indicator.h"
#include "game/present/player_sprites.h"
#include "tests/game/match/match_fixture.h"

namespace kx {
namespace {

/// Players on a field seen by a 1280 x 720 main camera (72 pixels a yard, centred on 0, 0).
class ScreenTest : public ::testing::Test {
 protected:
  // The referee and display are put into the context here, before Player builds a StateManager
  // from it. The camera keeps its default settings, on which the pixel values in these tests rest.
  ScreenTest() {
    ctx.referee = &referee;
    ctx.display = &display;
    engine.CreateObject("Main Camera")->AddComponent<Camera>();
  }
  // With drawn false the player has no renderer, leaving its position alone to work from. The
  // sprite, if wanted, and the team are in place before Init runs.
  StateManager* Player(Vec2 at, bool drawn) {
    GameObject* o = engine.CreateObject("Defender");
    o->transform().localPosition = {at.x, at.y, 0};
    auto* sm = o->AddComponent<StateManager>(ctx);
    if (drawn) {
      auto* sprite = o->AddComponent<SpriteRenderer>();
      sprite->sprite = Sprite::FromTexture(Texture::Create(32, 32), 32);
      AttachPlayerSprite(*sm, *sprite);
    }
    sm->team = &team;
    sm->Init();
    return sm;
  }
  Engine engine;
  MatchContext ctx;
  test::RecordingReferee referee;
  test::RecordingDisplay display;
  Team team;
};

// The order is -10 times y with the fraction cut off: 1.26 gives -12.6 and so -12, where rounding
// would give -13, and 0.05 gives 0. A lower y therefore gets a higher order and is drawn later.
TEST(SpriteSorting, LowerOnTheScreenDrawsInFront) {
  EXPECT_EQ(SortingOrderForWorldY(1.26f), -12);
  EXPECT_EQ(SortingOrderForWorldY(-1.26f), 12);
  EXPECT_EQ(SortingOrderForWorldY(0.05f), 0);
  Engine engine;
  GameObject* o = engine.CreateObject("Player");
  auto* sr = o->AddComponent<SpriteRenderer>();
  o->AddComponent<SpriteSortingOrder>();
  o->transform().localPosition = {3, 2.55f, 0};
  // The order is worked out during a frame, so a move needs another RunFrame before it shows.
  engine.RunFrame();
  EXPECT_EQ(sr->sortingOrder, -25);
  o->transform().localPosition = {3, -4, 0};
  engine.RunFrame();
  EXPECT_EQ(sr->sortingOrder, 40);
}

TEST(SpriteSorting, WithoutASpriteRendererItLogsAndStops) {
  // The capture is made first so that it catches the message whenever the component logs it.
  LogCapture capture;
  Engine engine;
  GameObject* o = engine.CreateObject("Bare");
  auto* sorter = o->AddComponent<SpriteSortingOrder>();
  engine.RunFrame();
  EXPECT_TRUE(capture.Contains("KX: No sprite renderer for the sorting handler..."));
  EXPECT_FALSE(sorter->enabled());
}

TEST_F(ScreenTest, TheMarkerSitsInsideTheNearestEdgeAndPointsAtTheDefender) {
  StateManager* defender = Player({-20, 1}, false);
  GameObject* marker = engine.CreateObject("Marker");
  auto* osi = marker->AddComponent<OffScreenIndicator>();
  EXPECT_EQ(OffScreenIndicator::instance, osi);
  // The marker hides itself when it is created and stays hidden until Show is called.
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(osi->max, (Vec2{1280, 720}));
  osi->Show(defender, true);
  engine.RunFrame();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(marker->transform().localScale.x, -1);
  // The view reaches about 8.9 yards to either side, so x -20 is off to the left and the marker
  // sits 10 pixels inside that edge. Its height follows the defender: 360 for the centre plus 72
  // for one yard.
  EXPECT_FLOAT_EQ(marker->transform().localPosition.x, 10);
  EXPECT_FLOAT_EQ(marker->transform().localPosition.y, 360 + 72);
  defender->SetWorldPosition({30, 9});
  osi->Show(defender, true);
  engine.RunFrame();
  EXPECT_EQ(marker->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(marker->transform().localPosition.x, 1270);
  // Nine yards up would be 360 + 648 = 1008, above the 720 pixel screen, so the height is held 10
  // pixels inside the top edge.
  EXPECT_FLOAT_EQ(marker->transform().localPosition.y, 710);
  osi->Show(nullptr, true);  // a missing player hides it
  EXPECT_FALSE(marker->activeSelf());
  // A second marker leaves the first one in place.
  engine.CreateObject("Marker 2")->AddComponent<OffScreenIndicator>();
  EXPECT_EQ(OffScreenIndicator::instance, osi);
}

TEST_F(ScreenTest, TheSteeredDefenderLeavingTheViewAsksForTheMarker) {
  StateManager* defender = Player({0, 0}, true);
  EXPECT_EQ(defender->sr, defender->gameObject()->GetComponent<SpriteRenderer>());
  referee.currentControlledDefender = defender;
  referee.inPlay = true;
  engine.RunFrame();
  // In view, either no request has been made or the latest one asked for the marker to be hidden.
  EXPECT_TRUE(display.calls.empty() || display.calls.back().second == false);
  // At x 40 the defender is far beyond the view's half width of about 8.9 yards.
  defender->SetWorldPosition({40, 0});
  engine.RunFrame();
  ASSERT_FALSE(display.calls.empty());
  EXPECT_EQ(display.calls.back(), std::make_pair(defender, true));
  defender->SetWorldPosition({1, 0});
  engine.RunFrame();
  EXPECT_EQ(display.calls.back(), std::make_pair(defender, false));
  // Off screen outside a play: no request.
  referee.inPlay = false;
  // The calls are counted because the last one would look the same whether or not a further hide
  // request had been made.
  const std::size_t calls = display.calls.size();
  defender->SetWorldPosition({40, 0});
  engine.RunFrame();
  EXPECT_EQ(display.calls.size(), calls);
}

}  // namespace
}  // namespace kx
