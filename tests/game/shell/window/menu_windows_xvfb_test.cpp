// The main menu's windows in a real SDL window on a private Xvfb display, opened through the
// menu's buttons as a person would: the career statistics, the inventory, the season results
// after a season ended, and a tester's test panel with the screenshot key. Screenshots are
// checked by their pixels. Skipped only when Xvfb is missing.
#include <fstream>

#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "game/career/season_manager.h"
#include "game/core/player_profile.h"
#include "game/shell/profile_windows.h"
#include "game/shell/testing_panel.h"
#include "shell_world.h"
#include "window_world.h"

namespace kx {
namespace {

using testing::At;
using testing::Describe;
using testing::kH;
using testing::kW;
using testing::Navy;

bool Light(Color32 c) { return c.r > 180 && c.g > 180 && c.b > 160; }
// Some light (text) pixel within the canvas box x0..x1, y0..y1.
bool AnyLight(const Texture& t, float x0, float y0, float x1, float y1) {
  for (float y = y0; y <= y1; y += 1.5f)
    for (float x = x0; x <= x1; x += 1.5f)
      if (Light(At(t, x, y))) return true;
  return false;
}

TEST(XvfbMenuWindows, StatisticsInventorySeasonResultsAndTheTestPanel) {
  testing::RealWindow real("kx menu windows");
  if (real.skipped) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(real.window) << real.error;
  Window* window = real.window.get();
  std::string error;

  testing::WindowedMenu m(*window, {ProfileStatsWindow(), InventoryWindow()}, "kx_menu_windows_");
  m.accounts.tester = true;
  m.SignIn();
  PlayerProfile& p = *m.hub->currentPlayerProfile;
  p.localGamesPlayed = 7;
  p.localGamesWon = 5;
  p.recoveryJuiceCount = 4;
  p.trainingSlots = 2;
  // A season ends while the menu is away: all weeks won.
  SeasonManager::currentSeason.reset();
  auto* season = m.engine->Find("Persistent Root")->AddComponent<SeasonManager>();
  season->Configure(*m.db.Get<SeasonSettings>(kSeasonSettingsAsset));
  season->Init();
  m.Leave();
  GameStatsContainer game;
  game.pointsFor = 21;
  for (int i = 0; i < 20 && !season->CurrentSeasonStats().isOver; ++i) {
    season->AddStats(game);
    season->SeasonModeGameResult(true);
  }
  ASSERT_TRUE(season->CurrentSeasonStats().isOver);
  m.Build();

  // The season results come up first, over the menu.
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Season Results"));
  const SeasonData::Stats& ended = season->CurrentSeasonStats();
  EXPECT_EQ(m.Text("Windows/Season Results/Panel/Record/Value"),
            std::to_string(ended.wins) + "/" + std::to_string(ended.losses));
  {
    const Texture s = m.Shot("season_results");
    EXPECT_TRUE(Navy(At(s, 960, 540 + 300))) << "results row " << Describe(At(s, 960, 840));
    EXPECT_TRUE(AnyLight(s, 1300, 825, 1385, 855)) << "the record's text";
    EXPECT_FALSE(AnyLight(s, 1300, 825 - 360, 1385, 855 - 360)) << "no turnover count";
  }
  ASSERT_TRUE(m.Click("Windows/Season Results/Panel/Close"));

  // The career statistics.
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Profile"));
  EXPECT_EQ(m.Text("Windows/Profile/Panel/Record/Value"), "5 - 2");
  {
    const Texture s = m.Shot("profile");
    EXPECT_TRUE(Navy(At(s, 960 - 360, 540 + 180))) << "statistics row " << Describe(At(s, 600, 720));
    EXPECT_TRUE(Navy(At(s, 960 + 360, 540 - 360))) << "second column " << Describe(At(s, 1320, 180));
  }
  ASSERT_TRUE(m.Click("Windows/Profile/Panel/Close"));

  // The inventory.
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Inventory"));
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Recovery Juice/Value"), "4");
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Training Slots/Value"), "2");
  m.Shot("inventory");
  ASSERT_TRUE(m.Click("Windows/Inventory/Panel/Close"));

#if KX_DEVELOPER_TOOLS
  // A tester's panel: its buttons change the profile; the screenshot key writes the screen.
  ASSERT_TRUE(m.Click("Main Panel/Test Panel"));
  const int32_t credits = p.GetCurrentCredits();
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/1000 Credits"));
  EXPECT_EQ(p.GetCurrentCredits(), credits + 1000);
  const Texture panel = m.Shot("test_panel");
  auto* shotter = m.engine->Find("Persistent Root")->AddComponent<ScreenShotter>();
  shotter->dataFolder = m.folder;
  shotter->input = &m.input;
  m.Step();
  m.driver->PressKey(Key::T);
  TexturePtr written = LoadImageFile(m.folder / "KX_Screenshot.png", &error);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(written->Width(), kW);
  EXPECT_EQ(written->Height(), kH);
  // The file shows the open panel as the window did.
  const Color32 a = At(*written, 960 - 600, 540 + 280), b = At(panel, 960 - 600, 540 + 280);
  EXPECT_NEAR(a.r, b.r, 8);
  EXPECT_NEAR(a.g, b.g, 8);
  EXPECT_NEAR(a.b, b.b, 8);
#endif
  SeasonManager::currentSeason.reset();
}

}  // namespace
}  // namespace kx
