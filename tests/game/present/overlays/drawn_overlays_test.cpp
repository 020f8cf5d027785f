// The overlays in a drawn match: the weather report and the team introduction play when the
// referee asks for them, over the field, with the introduction's figures in the two teams'
// big jersey palettes.
#include <gtest/gtest.h>

#include "game/present/overlay_animation_handler.h"
#include "tests/game/present/match_fixture.h"

namespace kx {
namespace {

GameObject* Child(GameObject* parent, std::string_view name) {
  for (Transform* t : parent->transform().children())
    if (t->gameObject().name() == name) return &t->gameObject();
  return nullptr;
}

// Whether `colour` shows anywhere inside the sprite's rectangle on screen.
bool ShowsColour(const FrameBuffer& frame, const Camera& camera, const SpriteRenderer& sprite, Color32 colour) {
  float x0, y0, x1, y1;
  if (!sprite.WorldRect(x0, y0, x1, y1)) return false;
  const Vec3 a = camera.WorldToScreenPoint({std::min(x0, x1), std::min(y0, y1), 0});
  const Vec3 b = camera.WorldToScreenPoint({std::max(x0, x1), std::max(y0, y1), 0});
  for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(kMatchHeight, static_cast<int>(b.y)); ++y)
    for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(kMatchWidth, static_cast<int>(b.x)); ++x)
      if (frame.At(x, y) == colour) return true;
  return false;
}

TEST(DrawnOverlays, TheWeatherAndTheIntroductionShowOverTheFieldInTheTeamsBigPalettes) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  // The view's managers present the referee's calls.
  auto* overlays = m.engine.FindObjectOfType<OverlayAnimationHandler>();
  ASSERT_TRUE(overlays);
  EXPECT_EQ(m.scene->presentation().overlays, overlays);
  EXPECT_EQ(m.scene->presentation().display, m.view->ui);
  EXPECT_EQ(m.scene->presentation().cameras, m.view->cameras);
  // The referee gave the overlay's first figures mixed skin tones as the match started.
  EXPECT_EQ(overlays->homePaletteManager->chosenSkinColor, SkinColor::Random);
  GameManager& ref = *m.scene->referee;
  Renderer2D::Of(m.engine).SetAutoRender(false);
  auto seconds = [&](double s) {
    for (int i = 0; i < static_cast<int>(s / 0.02 + 0.5); ++i) m.engine.RunFrame();
  };
  seconds(1.1);
  GameObject* weather = overlays->WeatherAnimFor(ref.weatherCondition);
  ASSERT_TRUE(weather);
  EXPECT_TRUE(weather->activeInHierarchy());
  EXPECT_FALSE(m.view->ui->ribbonGO->activeSelf());
  EXPECT_TRUE(m.view->cameras->inAnimation);

  seconds(6);  // the introduction replaces the report 6 s after the start, its figures in place
  GameObject* intro = overlays->teamIntroParent.Get();
  ASSERT_TRUE(intro);
  EXPECT_TRUE(intro->activeInHierarchy());
  EXPECT_FALSE(weather->activeInHierarchy());
  Renderer2D::Of(m.engine).SetAutoRender(true);
  m.engine.RunFrame();
  const FrameBuffer& frame = Renderer2D::Of(m.engine).Frame();
  const Camera& camera = *m.engine.FindObjectOfType<Camera>();
  const struct {
    const char* figure;
    const PaletteTexture* palette;
  } figures[] = {{"Home Figure", ref.GetHomeTeam()->jerseySet->bigHomePalette.get()},
                 {"Away Figure", ref.GetAwayTeam()->jerseySet->bigAwayPalette.get()}};
  for (const auto& f : figures) {
    SCOPED_TRACE(f.figure);
    GameObject* o = Child(intro, f.figure);
    ASSERT_TRUE(o);
    const Color32 jersey = LoadPaletteTexture(*f.palette, m.db)->Pixels32()[testing::kJerseyCell];
    EXPECT_TRUE(ShowsColour(frame, camera, *o->GetComponent<SpriteRenderer>(), jersey));
  }
}

}  // namespace
}  // namespace kx
