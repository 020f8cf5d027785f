// A match drawn headless: both teams' jersey colours at the players' positions and the
// scoreboard texts the referee set.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/content_check.h"
#include "game/match/autopilot.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"
#include "game/palette/palette_swapper.h"
#include "game/present/match_view.h"

namespace kx {
namespace {

// Jersey cell of the base palette (primary colour) and its place on the sheet's idle frame.
constexpr int kJerseyCell = 4;

TEST(MatchViewTest, PlayersShowTheirTeamColoursAndTheRibbonTheScore) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterCoreAssetTypes(db);
  RegisterPlayerStateTypes(db);
  RegisterPaletteTypes(db);
  db.LoadAll();  // other modules' files are reported; what the match needs is checked below
  AssetDatabase::SetCurrent(&db);
  std::vector<Team*> teams = db.All<Team>();
  ASSERT_GE(teams.size(), 2u);
  Team local = *teams[0], opponent = *teams[1];
  local.controller = Controller::Player1;
  opponent.controller = Controller::AI;
  GameConfiguration* rules = db.Get<GameConfiguration>("Default Game Config");
  ASSERT_TRUE(rules);
  GameConfiguration config = *rules;
  LocalMatchHost host;
  host.rules = &config;
  host.playerTeam = &local;
  host.opponentTeam = &opponent;
  LiveMatchPresentation display;
  Engine engine;
  MatchSceneConfig sc;
  sc.host = &host;
  sc.presentation = &display;
  sc.assets = &db;
  std::string error;
  auto scene = MatchScene::Build(engine, sc, &error);
  ASSERT_TRUE(scene) << error;
  auto view = MatchView::Build(engine, *scene, db, display, &error);
  ASSERT_TRUE(view) << error;
  Autopilot pilot(*scene->referee, 11);
  scene->input().AddSource(&pilot);
  engine.RunFrame();
  scene->referee->StartTeamIntro();
  view->BindTeams();
  // Run until players stand on the field (drawing only the frame that is checked).
  Renderer2D::Find(engine)->SetAutoRender(false);
  std::vector<StateManager*> onField;
  for (int i = 0; i < 3000 && onField.size() < 22; ++i) {
    engine.RunFrame();
    onField.clear();
    for (StateManager* p : engine.FindObjectsOfType<StateManager>()) onField.push_back(p);
  }
  ASSERT_EQ(onField.size(), 22u);
  for (int i = 0; i < 100; ++i) engine.RunFrame();  // the camera settles on the line
  Renderer2D& renderer = *Renderer2D::Find(engine);
  renderer.Render();
  const Camera* camera = engine.FindObjectOfType<Camera>();
  ASSERT_TRUE(camera);
  int checked[2] = {0, 0}, matched[2] = {0, 0};
  for (StateManager* p : onField) {
    const bool home = p->homeAway == HomeAway::Home;
    const PaletteManager* m = home ? view->homePalette : view->awayPalette;
    ASSERT_TRUE(m->targetPalette);
    const Color32 jersey = m->targetPalette->Pixels32()[kJerseyCell];
    // The jersey's middle: 10 texels up from the feet on a 24-texel figure.
    const Vec3 feet = p->transform().position();
    const Vec3 s = camera->WorldToScreenPoint({feet.x + 0.1f, feet.y + 10.f / 16.f, 0});
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= kMatchWidth || y >= kMatchHeight) continue;
    ++checked[home ? 0 : 1];
    // Someone may stand in front; look for the colour in a small box around the spot.
    bool found = false;
    for (int dy = -6; dy <= 6 && !found; ++dy)
      for (int dx = -6; dx <= 6 && !found; ++dx) {
        const Color32 c = renderer.Frame().At(std::clamp(x + dx, 0, kMatchWidth - 1), std::clamp(y + dy, 0, kMatchHeight - 1));
        found = c.r == jersey.r && c.g == jersey.g && c.b == jersey.b;
      }
    matched[home ? 0 : 1] += found ? 1 : 0;
  }
  for (int side = 0; side < 2; ++side) {
    ASSERT_GT(checked[side], 3) << "side " << side;
    EXPECT_GE(matched[side] * 10, checked[side] * 8) << "side " << side << ": " << matched[side] << " of " << checked[side];
  }
  // The two teams really differ on screen.
  EXPECT_NE(view->homePalette->targetPalette->Pixels32()[kJerseyCell], view->awayPalette->targetPalette->Pixels32()[kJerseyCell]);
  // The ribbon shows what the referee set.
  ASSERT_TRUE(scene->referee->homeTeam);
  EXPECT_EQ(view->ui->homeTeamNameText->text, scene->referee->homeTeam->CitySchool.substr(0, 3));
  EXPECT_EQ(view->ui->homeTeamScoreText->text, std::to_string(scene->referee->homeScore));
  EXPECT_FALSE(view->ui->gameClockText->text.empty());
  scene->input().RemoveSource(&pilot);
  AssetDatabase::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kx
