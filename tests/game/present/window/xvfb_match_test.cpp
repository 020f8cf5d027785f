// A running match in a real SDL window on a private Xvfb display: what the window shows has
// both teams' jersey colours at the players' positions, the scoreboard ribbon's art and the
// play-select panel the referee opened. Skipped only when Xvfb is missing.
#include <gtest/gtest.h>

#include "engine/platform/app_loop.h"
#include "engine/render/camera.h"
#include "engine/platform/window.h"
#include "tests/engine/platform/real_window/real_window.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/game/present/match_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx {
namespace {

TEST(XvfbMatch, TheWindowShowsBothTeamsTheScoreboardAndThePlaySelectPanel) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  testing::NoteRealWindowOpened();
  testing::Xvfb server(binary, "1920x1080x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto window = CreateSdlWindow(
      {.title = "kx match", .width = kMatchWidth, .height = kMatchHeight, .frameWidth = kMatchWidth, .frameHeight = kMatchHeight},
      &error);
  ASSERT_TRUE(window) << error;

  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  AttachWindow(m.engine, *window);
  const std::vector<StateManager*> onField = m.RunToTheField();
  ASSERT_EQ(onField.size(), 22u);
  // Run on until the referee asks for a play (the panel of the local side opens).
  UIManager& ui = *m.view->ui;
  auto panelOpen = [&] {
    return ui.offensePlaySelectOverlay->activeInHierarchy() || ui.defensePlaySelectOverlay->activeInHierarchy();
  };
  Renderer2D::Of(m.engine).SetAutoRender(false);
  for (int i = 0; i < 20000 && !panelOpen(); ++i) m.engine.RunFrame();
  ASSERT_TRUE(panelOpen()) << "no play selection";
  // The ball camera eases onto the new line of scrimmage; the panel stays open meanwhile.
  for (int i = 0; i < 40 && panelOpen(); ++i) m.engine.RunFrame();
  ASSERT_TRUE(panelOpen()) << "the play selection closed early";
  Renderer2D::Of(m.engine).SetAutoRender(true);
  // Players behind the open panel (low on the screen) or the ribbon are not looked for.
  std::vector<StateManager*> players;
  const Camera* camera = m.engine.FindObjectOfType<Camera>();
  for (StateManager* p : m.engine.FindObjectsOfType<StateManager>()) {
    const float y = camera->WorldToScreenPoint(p->transform().position()).y;
    if (y > 400 && y < 960) players.push_back(p);
  }
  window->RequestReadBack();
  m.engine.RunFrame();
  Texture shown(1, 1);
  ASSERT_TRUE(window->ReadBack(shown));
  ASSERT_EQ(shown.Width(), kMatchWidth);

  int checked[2] = {0, 0}, matched[2] = {0, 0};
  m.CountJerseys(
      players, [&](int x, int y) { return shown.GetPixel32(x, y); }, checked, matched, 2);
  for (int side = 0; side < 2; ++side) {
    ASSERT_GT(checked[side], 2) << "side " << side;
    EXPECT_GE(matched[side] * 10, checked[side] * 7) << "side " << side << ": " << matched[side] << " of " << checked[side];
  }
  // The ribbon (navy with a gold rim, at the top centre) and the open panel (dark, between two
  // buttons) are on screen, where the field would be green.
  auto dark = [&](int x, int y) {
    const Color32 c = shown.GetPixel32(x, y);
    return c.g < 40 && c.r < 40 && c.b > c.r + 10;
  };
  auto gold = [&](int x, int y) {
    const Color32 c = shown.GetPixel32(x, y);
    return c.r > 200 && c.g > 150 && c.b < 90;
  };
  EXPECT_TRUE(dark(kMatchWidth / 2 - 300, kMatchHeight - 89)) << "scoreboard ribbon";
  EXPECT_TRUE(gold(kMatchWidth / 2 - 300, kMatchHeight - 14)) << "the ribbon's rim";
  EXPECT_TRUE(dark(kMatchWidth / 2 - 630, kMatchHeight / 2 - 300)) << "play-select panel";
  EXPECT_EQ(ui.homeTeamScoreText->text, std::to_string(RefereeTestAccess(*m.scene->referee).homeScore()));
  // The selection countdown runs above the panel.
  ASSERT_TRUE(ui.playSelectionTimerText->gameObject()->activeInHierarchy());
  EXPECT_EQ(ui.playSelectionTimerText->text.rfind("...", 0), 0u) << ui.playSelectionTimerText->text;
}

}  // namespace
}  // namespace kx
