// Whole-frame tests of the renderer: sprites through the camera, then the interface, compared
// with committed golden images. KX_UPDATE_GOLDEN=1 rewrites the goldens (then review them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/virtual_camera.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(KX_SOURCE_DIR) / "tests/engine/render/golden";

// An 8x12 figure: body of `c`, a white head stripe on top, a dark left column (shows flips).
TexturePtr Figure(Color32 c) {
  auto t = Texture::Create(8, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      Color32 p = c;
      if (y >= 9) p = {255, 255, 255, 255};
      if (x == 0) p = {20, 20, 20, 255};
      if (y == 0 && x == 7) p = {0, 0, 0, 0};  // a transparent corner texel
      t->SetPixel32(x, y, p);
    }
  t->Apply();
  return t;
}

void ExpectMatchesGolden(Renderer2D& renderer, const std::string& name) {
  testing::ExpectEveryBandCountMatchesGolden(renderer, kGoldenDir, name);
}

class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = &Renderer2D::Of(engine);
    renderer->SetResolution(64, 48);
    GameObject* cam = engine.CreateObject("Main Camera");
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 3.f;  // 48 px / 6 units = 8 px per unit
    camera->backgroundColor = {0.1f, 0.3f, 0.1f, 1.f};
  }
  SpriteRenderer* Add(const std::string& name, SpritePtr sprite, Vec3 at, int order = 0) {
    GameObject* o = engine.CreateObject(name);
    o->transform().localPosition = at;
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingOrder = order;
    return r;
  }
  static SpritePtr FigureSprite(Color32 c) {
    // 8 texels per unit: a 1 x 1.5 unit figure standing on its pivot (bottom centre).
    return Sprite::Create({.texture = Figure(c), .rect = {0, 0, 8, 12}, .pivotX = 0.5f, .pivotY = 0.f, .pixelsPerUnit = 8});
  }
  Engine engine;
  Renderer2D* renderer = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderScene, WorldToScreenFollowsTheCameraAndScreenSize) {
  camera->transform().localPosition = {10, -2, -10};
  EXPECT_EQ(ScreenWidth(), 64);
  EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 8.f);
  struct Case {
    Vec3 world;
    float sx, sy;
  } cases[] = {{{10, -2, 0}, 32, 24}, {{6, -5, 0}, 0, 0}, {{14, 1, 0}, 64, 48}, {{11.5f, -2.25f, 3}, 44, 22}};
  for (const auto& c : cases) {
    const Vec3 s = camera->WorldToScreenPoint(c.world);
    EXPECT_FLOAT_EQ(s.x, c.sx);
    EXPECT_FLOAT_EQ(s.y, c.sy);
    EXPECT_FLOAT_EQ(s.z, c.world.z);
    const Vec3 back = camera->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, c.world.x, 1e-4f);
    EXPECT_NEAR(back.y, c.world.y, 1e-4f);
  }
  EXPECT_FLOAT_EQ(camera->WorldToViewportPoint({14, 1, 0}).x, 1.f);
  // Off the left edge reads as a negative screen x (the off-screen marker relies on it).
  EXPECT_LT(camera->WorldToScreenPoint({5, 0, 0}).x, 0.f);
}

TEST_F(RenderScene, ShakeImpulseMovesTheViewThenSettles) {
  camera->AddShakeImpulse(0.5f, 0.1f);
  engine.RunFrame();
  const Vec2 off = camera->ShakeOffset();
  EXPECT_GT(off.Length(), 0.f);
  EXPECT_LE(std::abs(off.x), 0.5f);
  const Vec3 s = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(s.x, 32.f - off.x * 8.f, 1e-4f);
  for (int i = 0; i < 5; ++i) engine.RunFrame();
  EXPECT_EQ(camera->ShakeOffset(), Vec2{});
}

TEST_F(RenderScene, SpritesBySortingOrderThenTheInterface) {
  // Red behind (order -12 = y 1.26), blue in front overlapping it, green flipped, yellow
  // mirrored by its parent, a half-transparent white figure, then an interface bar and a
  // clipped textured panel.
  Add("red", FigureSprite({200, 30, 30, 255}), {-1.f, -1.f, 0}, 5);
  Add("blue", FigureSprite({30, 30, 200, 255}), {-0.5f, -1.25f, 0}, 10);
  Add("behind", FigureSprite({30, 200, 200, 255}), {-1.5f, -0.75f, 0}, -1);
  auto* green = Add("green", FigureSprite({30, 200, 30, 255}), {1.5f, -1.f, 0});
  green->flipX = true;
  GameObject* parent = engine.CreateObject("mirror");
  parent->transform().localPosition = {2.75f, 0.5f, 0};
  parent->transform().localScale = {-1, 1, 1};
  auto* yellow = Add("yellow", FigureSprite({220, 220, 30, 255}), {0, 0, 0});
  yellow->gameObject()->transform().SetParent(&parent->transform(), false);
  auto* ghost = Add("ghost", FigureSprite({255, 255, 255, 255}), {-2.5f, 0.f, 0}, 20);
  ghost->color = {1, 0.5f, 0.5f, 0.5f};
  Add("hidden", FigureSprite({255, 0, 255, 255}), {0, 0, 0})->SetEnabled(false);
  auto panel = Figure({90, 60, 30, 255});
  renderer->AddInterfacePass(
      [&](Canvas& c) {
        Quad bar{.x0 = 0, .y0 = 0, .x1 = 64, .y1 = 4, .tint = {0, 0, 0, 0.75f}};
        c.Draw(bar);
        Quad p{.x0 = 48, .y0 = 30, .x1 = 64, .y1 = 54, .clip = RectInt{50, 32, 20, 10}};
        Canvas::SetFullTexture(p, *panel);
        c.Draw(p);
      },
      0);
  engine.RunFrame();
  ASSERT_EQ(renderer->LastDrawn().size(), 6u);
  EXPECT_EQ(renderer->LastDrawn().front()->gameObject()->name(), "behind");
  EXPECT_EQ(renderer->LastDrawn().back()->gameObject()->name(), "ghost");
  // Spot checks that do not depend on the golden: blue covers red where they overlap.
  const Vec3 overlap = camera->WorldToScreenPoint({-0.6f, -0.5f, 0});
  EXPECT_EQ(renderer->Frame().At(static_cast<int>(overlap.x), static_cast<int>(overlap.y)), (Color32{30, 30, 200, 255}));
  EXPECT_EQ(renderer->Frame().At(1, 1).g, MulByte(ToColor32(camera->backgroundColor).g, 64));  // under the bar
  ExpectMatchesGolden(*renderer, "sprites_then_interface");
}

TEST_F(RenderScene, ZoomedViewSamplesNearestTexels) {
  // 48 px / 3.4 units: about 14.1 px per unit, so texels land on uneven pixel counts.
  camera->orthographicSize = 1.7f;
  camera->transform().localPosition = {0.3f, 0.6f, 0};
  Add("a", FigureSprite({200, 120, 30, 255}), {0, 0, 0});
  auto* b = Add("b", FigureSprite({30, 120, 200, 255}), {1.1f, 0.2f, 0});
  b->transform().localScale = {0.5f, 0.75f, 1};
  engine.RunFrame();
  ExpectMatchesGolden(*renderer, "zoomed_point_sampling");
}

TEST_F(RenderScene, PerRendererMaterialInstancesAndSharedOnes) {
  auto shared = Material::Create(FindShader(kSpriteDefaultShader));
  shared->SetColor("_Color", {1, 0, 0, 1});
  auto* a = Add("a", FigureSprite({255, 255, 255, 255}), {-1.5f, -1, 0});
  auto* b = Add("b", FigureSprite({255, 255, 255, 255}), {1.5f, -1, 0});
  a->SetMaterial(shared);
  b->SetMaterial(shared);
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  // Asking for a renderer's own material makes a copy for it alone.
  a->material().SetColor("_Color", {0, 0, 1, 1});
  EXPECT_TRUE(a->HasOwnMaterial());
  EXPECT_NE(a->sharedMaterial(), shared);
  EXPECT_EQ(shared->GetColor("_Color"), (Color{1, 0, 0, 1}));
  Material* own = &a->material();
  EXPECT_EQ(own, &a->material());  // asked again: the same copy
  engine.RunFrame();
  const Vec3 pa = camera->WorldToScreenPoint({-1.5f, -0.5f, 0});
  const Vec3 pb = camera->WorldToScreenPoint({1.5f, -0.5f, 0});
  EXPECT_EQ(renderer->Frame().At(static_cast<int>(pa.x), static_cast<int>(pa.y)), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(renderer->Frame().At(static_cast<int>(pb.x), static_cast<int>(pb.y)), (Color32{255, 0, 0, 255}));
}

TEST_F(RenderScene, TheMainCameraTakesTheLiveRig) {
  GameObject* ball = engine.CreateObject("ball");
  ball->transform().localPosition = {10, 2, 0};
  GameObject* follow_rig = engine.CreateObject("ballCam");
  auto* ball_cam = follow_rig->AddComponent<VirtualCamera>();
  ball_cam->orthographicSize = 4.f;
  ball_cam->SetFollow(ball);
  GameObject* kick_rig = engine.CreateObject("kickCam");
  kick_rig->transform().localPosition = {-20, 0, 0};
  auto* kick_cam = kick_rig->AddComponent<VirtualCamera>();
  kick_cam->orthographicSize = 6.f;
  kick_rig->SetActive(false);
  camera->transform().localPosition = {0, 0, -10};
  engine.RunFrame();
  EXPECT_EQ(VirtualCamera::Live(engine), ball_cam);
  EXPECT_EQ(camera->transform().position(), (Vec3{10, 2, -10}));  // the camera keeps its z
  EXPECT_FLOAT_EQ(camera->orthographicSize, 4.f);
  // Showing the kick rig (same priority, enabled later) makes it live; hiding it gives back.
  kick_rig->SetActive(true);
  engine.RunFrame();
  EXPECT_EQ(camera->transform().position().x, -20.f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 6.f);
  kick_rig->SetActive(false);
  // With damping the rig closes the gap over time instead of jumping.
  ball_cam->damping = 0.5f;
  ball->transform().localPosition = {14, 2, 0};
  engine.RunFrame();
  const float x = camera->transform().position().x;
  EXPECT_GT(x, 10.f);
  EXPECT_LT(x, 14.f);
  for (int i = 0; i < 100; ++i) engine.RunFrame();
  EXPECT_NEAR(camera->transform().position().x, 14.f, 1e-3f);
  // A destroyed target leaves the rig where it was.
  Destroy(ball);
  engine.RunFrame();
  EXPECT_NEAR(camera->transform().position().x, 14.f, 1e-3f);
}

TEST_F(RenderScene, VisibilityListenersHearEnteringAndLeavingTheView) {
  auto* r = Add("runner", FigureSprite({255, 255, 255, 255}), {0, 0, 0});
  GameObject* watcher = engine.CreateObject("watcher");
  std::vector<bool> heard;
  r->AddVisibilityListener(watcher, [&](bool v) { heard.push_back(v); });
  engine.RunFrame();
  EXPECT_TRUE(r->isVisible());
  r->transform().localPosition = {-4.6f, 0, 0};  // right edge at -4.1 < -4: off the left
  engine.RunFrame();
  EXPECT_FALSE(r->isVisible());
  r->transform().localPosition = {-4.4f, 0, 0};  // right edge 0.1 units inside
  engine.RunFrame();
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  Destroy(watcher);
  r->transform().localPosition = {40, 0, 0};
  engine.RunFrame();
  EXPECT_EQ(heard.size(), 3u);  // a destroyed listener is not called
}

}  // namespace
}  // namespace kx
