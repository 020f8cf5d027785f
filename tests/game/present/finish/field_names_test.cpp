// The end-zone names (each team's city or school in its jersey set's text colour) ride on the
// field under the camera; the versus screen's cheer names the home mascot.
#include <gtest/gtest.h>

#include "game/present/world_text.h"
#include "tests/game/present/match_fixture.h"

namespace kx {
namespace {

Color TextColorOf(const Team& t) {
  const ColorRGBA c = t.jerseySet->textColor;
  return {c[0], c[1], c[2], c[3]};
}

TEST(FieldNamesTest, EndZoneNamesAndCheerFollowTheTeams) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  const GameManager& ref = *m.scene->referee;
  ASSERT_TRUE(ref.GetHomeTeam() && ref.GetAwayTeam() && ref.GetHomeTeam()->jerseySet && ref.GetAwayTeam()->jerseySet);
  UIManager& ui = *m.view->ui;
  ASSERT_TRUE(ui.homeEZTxt.Get() && ui.awayEZTxt.Get() && ui.goTeamTxt.Get());
  EXPECT_EQ(ui.homeEZTxt->text, ref.GetHomeTeam()->CitySchool);
  EXPECT_EQ(ui.awayEZTxt->text, ref.GetAwayTeam()->CitySchool);
  EXPECT_EQ(ui.homeEZTxt->color, TextColorOf(*ref.GetHomeTeam()));
  EXPECT_EQ(ui.awayEZTxt->color, TextColorOf(*ref.GetAwayTeam()));
  EXPECT_EQ(ui.goTeamTxt->text, "go \n" + ref.GetHomeTeam()->teamMascot);
}

TEST(FieldNamesTest, EndZoneNamesStayOverTheirEndZonesAsTheCameraMoves) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  m.engine.RunFrame();
  UIManager& ui = *m.view->ui;
  auto* pinned = m.engine.FindObjectOfType<WorldPinnedTexts>();
  Camera* camera = Camera::Main(m.engine);
  ASSERT_TRUE(pinned && camera);
  struct Case {
    float cameraX;
    bool homeShown, awayShown;
  } cases[] = {{-55, true, false}, {55, false, true}, {0, false, false}, {-40, true, false}};
  for (const Case& c : cases) {
    camera->transform().localPosition = {c.cameraX, 0, camera->transform().localPosition.z};
    pinned->Follow();
    EXPECT_EQ(ui.homeEZTxt->gameObject()->activeSelf(), c.homeShown) << c.cameraX;
    EXPECT_EQ(ui.awayEZTxt->gameObject()->activeSelf(), c.awayShown) << c.cameraX;
    for (ui::Text* t : {ui.homeEZTxt.Get(), ui.awayEZTxt.Get()}) {
      const float worldX = t == ui.homeEZTxt.Get() ? -55.f : 55.f;
      const Vec3 v = camera->WorldToViewportPoint({worldX, 0, 0});
      EXPECT_NEAR(t->rectTransform()->anchoredPosition.x, v.x * kMatchWidth, 0.01f);
      EXPECT_NEAR(t->rectTransform()->anchoredPosition.y, v.y * kMatchHeight, 0.01f);
    }
  }
  // A camera centred on the end zone shows its name in the middle of the screen.
  camera->transform().localPosition = {-55, 0, camera->transform().localPosition.z};
  pinned->Follow();
  EXPECT_NEAR(ui.homeEZTxt->rectTransform()->anchoredPosition.x, kMatchWidth / 2.f, 1.f);
}

}  // namespace
}  // namespace kx
