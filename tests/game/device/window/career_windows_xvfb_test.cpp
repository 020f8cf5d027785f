// The career windows in a real SDL window on a private Xvfb display, driven through the
// interface as a person would: a completed achievement claimed from the quest list, a shop tile
// bought after the confirmation, the daily gift claimed and a rewarded ad watched to its end on
// the local provider's full-window panel. Screenshots are checked by pixels. Skipped only when
// Xvfb is missing.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/driver.h"
#include "engine/ui/ui_system.h"
#include "game/career/career_windows.h"
#include "game/device/ad_network_controller.h"
#include "game/device/local_ad_provider.h"
#include "quest_world.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/engine/platform/real_window/real_window.h"

namespace kx {
namespace {

// Copies one file from the shipped data to the same relative path under `to`, creating its folder
// first because copy_file does not. A missing source throws and so fails the test.
void Copy(const std::filesystem::path& to, const std::string& rel) {
  std::filesystem::create_directories((to / rel).parent_path());
  std::filesystem::copy_file(std::filesystem::path(KX_DATA_DIR) / rel, to / rel,
                             std::filesystem::copy_options::overwrite_existing);
}

// One item at 400 of currency 0, which is credits: the purchase below takes the balance from 1000
// to 600.
const char* kShop = R"({"type": "ShopCatalog", "name": "Shop Catalog", "items": [
  {"itemTitle": "Diamond Pouch", "shortDesc": "30 diamonds", "longDesc": "A pouch of diamonds.",
   "itemActual": "r_diamonds", "currencyType": 0, "currencyCost": 400}]})";
// The gift is paid in credits too, so claiming it after the purchase gives 600 + 25 = 625.
const char* kDaily = R"({"type": "DailyRewardsDatabase", "name": "Daily Rewards", "rewards": [{"currencyType": 0, "amount": 25}]})";
// Currency 1 is diamonds, so the watched ad shows up as 7 more diamonds and leaves the credits
// alone.
const char* kAd = R"({"type": "RewardedAdDatabase", "name": "Rewarded Ad Rewards", "rewards": [{"currencyType": 1, "amount": 7}]})";

TEST(XvfbCareerWindows, QuestsShopGiftAndARewardedAdAsAPersonUsesThem) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  testing::NoteRealWindowOpened();
  testing::Xvfb server(binary, "1280x720x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // Both variables must be set before the window is created, since SDL reads them when it starts
  // its video driver. The final 1 replaces values already present, which keeps the test off the
  // user's own display.
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  // The frame has the same size as the window, so a pixel position in a screenshot is also a
  // position in the window.
  auto window = CreateSdlWindow(
      {.title = "kx career", .width = 1280, .height = 720, .frameWidth = 1280, .frameHeight = 720}, &error);
  ASSERT_TRUE(window) << error;

  // Locals are destroyed in reverse order, so the world goes before the window, and the window
  // before the display server it is shown on.
  test::QuestWorld q;
  const std::filesystem::path data = q.w.data.path();
  std::vector<std::string> files;
  // Picture and description are both copied, but only the JSON is listed for loading; the picture
  // is found beside it through the asset's file path.
  for (const char* pic : {"quest_window", "goal_row", "menu_button", "shop_tile", "done_mark", "close_button"}) {
    Copy(data, std::string("career/ui/") + pic + ".png");
    Copy(data, std::string("career/ui/") + pic + ".json");
    files.push_back(std::string("career/ui/") + pic + ".json");
  }
  for (const char* pic : {"ad_panel", "ad_close"}) {
    Copy(data, std::string("device/") + pic + ".png");
    Copy(data, std::string("device/") + pic + ".json");
    files.push_back(std::string("device/") + pic + ".json");
  }
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before LoadFiles reads it. A stream creates no folders, so q must already exist in the world's
  // data.
  std::ofstream(data / "q/shop.json") << kShop;
  std::ofstream(data / "q/daily.json") << kDaily;
  std::ofstream(data / "q/ad.json") << kAd;
  for (const char* f : {"q/shop.json", "q/daily.json", "q/ad.json"}) files.push_back(f);
  LoadReport report = q.w.db.LoadFiles(files);
  ASSERT_TRUE(report.ok()) << report.ToString();

  q.SignInNew();
  q.w.SetMainMenuOpen(true);
  // Enough credits for the 400 purchase, and a known start for the exact balances checked later.
  q.profile().currentCredits = 1000;
  q.Trigger(WinGameEvent());  // the achievement "a_win" completes, its reward waiting

  Engine& engine = *q.w.engine;
  ui::UiSystem uiSystem(engine, Input::Main());
  AttachWindow(engine, *window);
  uiSystem.AttachToRenderer(Renderer2D::Of(engine));
  AdSettings settings;
  // A one-second countdown and no loading time keep the ad short enough for the bounded waiting
  // loops below.
  settings.localCountdownSeconds = 1;
  settings.localLoadSeconds = 0;
  const ImageAsset* panelArt = q.w.db.Get<ImageAsset>("Ad Panel");
  ASSERT_NE(panelArt, nullptr);
  LocalAdArt adArt{Sprite::FromTexture(LoadSharedTexture(data / panelArt->file_path)), nullptr};
  GameObject* adsObject = engine.CreateObject("Ads");
  auto* ads = adsObject->AddComponent<AdNetworkController>();
  ads->settings = settings;
  ads->ownedProvider = std::make_unique<LocalAdProvider>(engine, settings, adArt);
  // The controller uses this plain pointer while ownedProvider holds the object, so the pointer
  // must not outlive it.
  ads->provider = ads->ownedProvider.get();
  BuildCareerWindowsScene(engine, q.w.db, q.w.prefs.get());
  ui::UiDriver driver(uiSystem);
  driver.Step(3);

  // The read-back has to be requested before the frame it should capture, so each screenshot also
  // moves the game on by one frame. The picture is saved in the temporary folder under its name as
  // well, for looking at by eye.
  auto screenshot = [&](const char* name) {
    window->RequestReadBack();
    engine.RunFrame();
    Texture shown(1, 1);
    EXPECT_TRUE(window->ReadBack(shown));
    const std::vector<std::uint8_t> png = EncodeToPNG(shown);
    std::ofstream(std::filesystem::temp_directory_path() / (std::string("kx_career_") + name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return shown;
  };
  // Accepts a dark pixel whose blue clearly exceeds its red: (20, 30, 60) passes, while black
  // fails because its blue is not more than 15 above its red.
  auto navy = [](const Texture& t, int x, int y) {
    const Color32 c = t.GetPixel32(x, y);
    return c.b > c.r + 15 && c.r < 80 && c.g < 90;
  };

  // The quest lists: the achievement's row carries its checkmark; its window offers the claim.
  const std::string row = "Career Windows/Windows/Quests/Lists Layer/Quest Lists/Achievements/Rows/Quest Row[0]";
  ASSERT_TRUE(driver.Visible(row)) << driver.Dump();
  EXPECT_TRUE(driver.Visible(row + "/Checkmark"));
  EXPECT_TRUE(driver.Visible("Career Windows/Windows/Quests/Lists Layer/Quest Lists/Achievements/Attention"));
  Texture lists = screenshot("lists");
  EXPECT_TRUE(navy(lists, 640, 360)) << "the lists' panels are drawn";
  ASSERT_TRUE(driver.Click(row)) << driver.error();
  const std::string qw = "Career Windows/Windows/Quests/Quest Window Layer/Quest Window";
  ASSERT_TRUE(driver.Visible(qw));
  EXPECT_EQ(driver.ReadText(qw + "/Title"), "First Win");
  // Read just before the claim, so the check is on the 30 gained and not on what a new profile
  // starts with.
  const int32_t diamonds = q.profile().currentDiamonds;
  ASSERT_TRUE(driver.Click(qw + "/Claim")) << driver.error();
  EXPECT_EQ(q.profile().currentDiamonds, diamonds + 30);
  EXPECT_FALSE(driver.Visible(qw + "/Claim"));
  EXPECT_FALSE(driver.Visible("Career Windows/Windows/Quests/Lists Layer/Quest Lists/Achievements/Attention"));
  ASSERT_TRUE(driver.Click(qw + "/Close")) << driver.error();

  // The shop: the tile opens the item view; buying asks first.
  ASSERT_TRUE(driver.Click("Career Windows/Shop")) << driver.error();
  ASSERT_TRUE(driver.Click("Career Windows/Windows/Shop/Tiles/Diamond Pouch")) << driver.error();
  EXPECT_EQ(driver.ReadText("Career Windows/Windows/Item View/Price"), "400");
  ASSERT_TRUE(driver.Click("Career Windows/Windows/Item View/Buy")) << driver.error();
  EXPECT_EQ(driver.ReadText("Career Windows/Dialog/Question"), "Are you sure you want to spend 400 Credits?");
  // Read again because the quest claim has already changed the diamonds.
  const int32_t beforeBuy = q.profile().currentDiamonds;
  ASSERT_TRUE(driver.Click("Career Windows/Dialog/Yes")) << driver.error();
  EXPECT_EQ(q.profile().currentCredits, 600);
  EXPECT_EQ(q.profile().currentDiamonds, beforeBuy + 30);
  EXPECT_FALSE(driver.Visible("Career Windows/Windows/Item View"));

  // The gifts: the daily gift is on offer at once; the rewarded ad plays its panel to the end.
  ASSERT_TRUE(driver.Click("Career Windows/Gifts")) << driver.error();
  const std::string daily = "Career Windows/Windows/Offers/Daily Gift";
  ASSERT_TRUE(driver.Visible(daily + "/Offered")) << driver.Dump();
  EXPECT_EQ(driver.ReadText(daily + "/Offered/Amount"), "25");
  ASSERT_TRUE(driver.Click(daily + "/Offered/Claim")) << driver.error();
  EXPECT_EQ(q.profile().currentCredits, 625);
  EXPECT_TRUE(driver.Visible(daily + "/Not Offered"));

  const std::string watch = "Career Windows/Windows/Offers/Watch an Ad/Offered/Watch";
  // Waits for the ad with a limit of 500 frames, so a provider that never loads fails at the
  // assertion below instead of hanging the test.
  for (int i = 0; i < 500 && !ads->IsRewardedAdLoaded(); ++i) {
    driver.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(ads->IsRewardedAdLoaded());
  ASSERT_TRUE(driver.Click(watch)) << driver.error();
  for (int i = 0; i < 500 && !driver.Visible("Advertisement"); ++i) driver.Step();
  ASSERT_TRUE(driver.Visible("Advertisement"));
  EXPECT_EQ(driver.ReadText("Advertisement/Panel/Title"), "ADVERTISEMENT");
  Texture ad = screenshot("ad");
  EXPECT_TRUE(navy(ad, 200, 600)) << "the advertisement covers the window";
  const int32_t beforeAd = q.profile().currentDiamonds;
  // Stops at the first change of the balance, which comes when the ad has played to its end. The
  // limit of 1000 frames turns a reward that never arrives into a failed check.
  for (int i = 0; i < 1000 && q.profile().currentDiamonds == beforeAd; ++i) {
    driver.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(q.profile().currentDiamonds, beforeAd + 7);
  EXPECT_FALSE(driver.Visible("Advertisement"));
  EXPECT_TRUE(driver.Visible("Career Windows/Windows/Offers/Watch an Ad/Not Offered"));
  // The borrowed pointer is cleared before the object that owns the provider is destroyed, and one
  // more frame runs while the interface and the driver still exist.
  ads->provider = nullptr;
  Destroy(adsObject);
  driver.Step();
}

}  // namespace
}  // namespace kx
