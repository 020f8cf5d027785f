// Depth sorting and the off-screen marker. Kept apart from the content model's headers (see
// render_bridge.h): players are made in screen_players.cpp.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/match/field_zones.h"
#include "screen_players.h"

namespace kx::test {
namespace {

// The steered-defender test needs something drawn that can leave the camera's view. The marker
// test gets by with a bare object because it calls Show itself.
GameObject* WithSprite(Engine& engine) {
  GameObject* o = engine.CreateObject("Defender");
  o->AddComponent<SpriteRenderer>()->sprite = Sprite::FromTexture(Texture::Create(32, 32), 32);
  return o;
}

TEST(SpriteSorting, LowerOnTheScreenDrawsInFront) {
  // The order is y times -10 with the fraction dropped toward zero: 1.26 gives -12.6 and then -12,
  // where rounding down would give -13.
  EXPECT_EQ(SortingOrderForWorldY(1.26f), -12);
  EXPECT_EQ(SortingOrderForWorldY(-1.26f), 12);
  EXPECT_EQ(SortingOrderForWorldY(0.05f), 0);
  Engine engine;
  GameObject* o = engine.CreateObject("Player");
  auto* sr = o->AddComponent<SpriteRenderer>();
  o->AddComponent<SpriteSortingOrder>();
  o->transform().localPosition = {3, 2.55f, 0};
  engine.RunFrame();
  EXPECT_EQ(sr->sortingOrder, -25);
  // Moving the same object a second time proves that the order follows it from frame to frame and
  // is not fixed at the start.
  o->transform().localPosition = {3, -4, 0};
  engine.RunFrame();
  EXPECT_EQ(sr->sortingOrder, 40);
}

TEST(SpriteSorting, WithoutASpriteRendererItLogsAndStops) {
  // The capture opens before the component exists, so it catches the message whichever step logs
  // it.
  LogCapture capture;
  Engine engine;
  GameObject* o = engine.CreateObject("Bare");
  auto* sorter = o->AddComponent<SpriteSortingOrder>();
  engine.RunFrame();
  EXPECT_TRUE(capture.Contains("KX: No sprite renderer for the sorting handler..."));
  EXPECT_FALSE(sorter->enabled());
}

TEST(OffScreenMarker, SitsInsideTheNearestEdgeAndPointsAtTheDefender) {
  Engine engine;
  engine.CreateObject("Main Camera")->AddComponent<Camera>();  // 1280 x 720, 72 px per yard
  ScreenPlayers players(engine);
  // 1280 pixels at 72 per yard show about 8.9 yards either side of the centre, so x = -20 is well
  // off to the left while y = 1 is still in view.
  StateManager* defender = players.Add(engine.CreateObject("Defender"), {-20, 1});
  GameObject* marker = engine.CreateObject("Marker");
  auto* osi = marker->AddComponent<OffScreenIndicator>();
  EXPECT_EQ(OffScreenIndicator::instance, osi);
  // Adding the component hides the marker at once, before a frame has run.
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(osi->max, (Vec2{1280, 720}));
  osi->Show(defender, true);
  engine.RunFrame();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(marker->transform().localScale.x, -1);
  // The off-screen x is held 10 pixels inside the edge. The y is in view and is only converted:
  // half of 720, plus one yard of 72.
  EXPECT_FLOAT_EQ(marker->transform().localPosition.x, 10);
  EXPECT_FLOAT_EQ(marker->transform().localPosition.y, 360 + 72);
  // Now both axes are out of range: x would be 640 + 2160 and y 360 + 648, so they stop at 1270
  // and 710, the top right corner.
  players.Move(defender, {30, 9});
  osi->Show(defender, true);
  engine.RunFrame();
  EXPECT_EQ(marker->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(marker->transform().localPosition.x, 1270);
  EXPECT_FLOAT_EQ(marker->transform().localPosition.y, 710);
  osi->Show(nullptr, true);  // a missing player hides it
  EXPECT_FALSE(marker->activeSelf());
  // A second marker leaves the first one in place.
  auto* second = engine.CreateObject("Marker 2")->AddComponent<OffScreenIndicator>();
  EXPECT_EQ(OffScreenIndicator::instance, osi);
  (void)second;
}

TEST(OffScreenMarker, TheSteeredDefenderLeavingTheViewAsksForIt) {
  Engine engine;
  engine.CreateObject("Main Camera")->AddComponent<Camera>();
  ScreenPlayers players(engine);
  StateManager* defender = players.Add(WithSprite(engine), {0, 0});
  players.Steer(defender, true);
  engine.RunFrame();
  // The first frame may record nothing or a request to hide; only a request to show would be
  // wrong.
  EXPECT_TRUE(players.OsiCalls().empty() || players.OsiCalls().back().second == false);
  players.Move(defender, {40, 0});
  engine.RunFrame();
  ASSERT_FALSE(players.OsiCalls().empty());
  EXPECT_EQ(players.OsiCalls().back(), std::make_pair(defender, true));
  players.Move(defender, {1, 0});
  engine.RunFrame();
  EXPECT_EQ(players.OsiCalls().back(), std::make_pair(defender, false));
  // Off screen outside a play: no request.
  players.SetInPlay(false);
  // The count is taken with the defender back in view and the play already off, so a request
  // caused by the next move would change it.
  const std::size_t calls = players.OsiCalls().size();
  players.Move(defender, {40, 0});
  engine.RunFrame();
  EXPECT_EQ(players.OsiCalls().size(), calls);
}

}  // namespace
}  // namespace kx::test

#include "engine/anim/animator_runtime.h"
#include "game/match/animator_adapter.h"

namespace kx::test {
namespace {

TEST(RuntimeAnimatorAdapter, ForwardsParametersAndStates) {
  // The runtime is given the controller's address, so the controller is declared first and
  // outlives it.
  AnimatorController controller;
  controller.parameters = {{"horizontal", AnimParamKind::Float, 0}, {"HasBall", AnimParamKind::Bool, 0}};
  controller.states = {{"Idle", {}, 1}, {"Dive", {}, 1}};
  AnimatorRuntime runtime;
  runtime.SetController(&controller);
  auto anim = MakeRuntimeAnimator(runtime);
  anim->SetFloat("horizontal", -1);
  anim->SetBool("HasBall", true);
  anim->Play("Dive");
  // Results are read from the runtime, not through the adapter. Both parameters start at 0, so
  // these values can only have come from the forwarded calls.
  EXPECT_EQ(runtime.GetFloat("horizontal"), -1);
  EXPECT_TRUE(runtime.GetBool("HasBall"));
  EXPECT_EQ(runtime.CurrentState(), "Dive");
}

}  // namespace
}  // namespace kx::test
