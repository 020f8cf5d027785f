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
#include "tests/engine/platform/xvfb.h"

namespace kx {
namespace {

bool g_opened_real_window = false;

constexpr int kW = 1280, kH = 720;
constexpr float kScale = kW / 1920.f;

// The colour at a canvas point (1920 x 1080 units, y up) of a shot.
Color32 At(const Texture& t, float cx, float cy) { return t.GetPixel32(static_cast<int>(cx * kScale), static_cast<int>(cy * kScale)); }
bool Navy(Color32 c) { return c.b > c.r + 15 && c.r < 90 && c.g < 110; }
bool Light(Color32 c) { return c.r > 180 && c.g > 180 && c.b > 160; }
// Some light (text) pixel within the canvas box x0..x1, y0..y1.
bool AnyLight(const Texture& t, float x0, float y0, float x1, float y1) {
  for (float y = y0; y <= y1; y += 1.5f)
    for (float x = x0; x <= x1; x += 1.5f)
      if (Light(At(t, x, y))) return true;
  return false;
}
std::string Describe(Color32 c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

struct WindowedMenu : testing::Menu {
  Window* window = nullptr;
  explicit WindowedMenu(Window& w, std::vector<MainMenuWindow> extra) : testing::Menu(false, std::move(extra)), window(&w) {
    AttachWindow(*engine, w);
    ui->AttachToRenderer(Renderer2D::Of(*engine));
  }
  Texture Shot(const std::string& name) {
    window->RequestReadBack();
    engine->RunFrame();
    Texture shown(1, 1);
    EXPECT_TRUE(window->ReadBack(shown));
    const std::vector<std::uint8_t> png = EncodeToPNG(shown);
    std::ofstream(std::filesystem::temp_directory_path() / ("kx_menu_windows_" + name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return shown;
  }
  /// The menu goes (a match is played).
  void Leave() {
    engine->Destroy(menu->gameObject());
    engine->Destroy(engine->Find("Main Menu Canvas"));
    Step();
  }
};

TEST(XvfbMenuWindows, StatisticsInventorySeasonResultsAndTheTestPanel) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  g_opened_real_window = true;
  testing::Xvfb server(binary, "1280x720x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto window = CreateSdlWindow({.title = "kx menu windows", .width = kW, .height = kH, .frameWidth = kW, .frameHeight = kH}, &error);
  ASSERT_TRUE(window) << error;

  WindowedMenu m(*window, {ProfileStatsWindow(), InventoryWindow()});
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
  EXPECT_EQ(m.Text("Windows/Season Results/Panel/Record/Value"), std::to_string(ended.wins) + "/" + std::to_string(ended.losses));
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

extern "C" int __lsan_is_turned_off() { return kx::g_opened_real_window ? 1 : 0; }
