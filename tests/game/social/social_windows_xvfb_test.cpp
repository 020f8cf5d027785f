// The social windows of the whole game in a real SDL window on a private Xvfb display, signed
// in on a kxbackend over loopback and clicked through as a person would: the leaderboard's
// global and friends boards, the friends window's rows, and a conference created from the
// text-entry dialog, shown with its member row, a chat line and left again. Screenshots are
// saved and checked by their pixels. Skipped only when Xvfb is missing.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "apps/kxgame/game_app.h"
#include "engine/ui/driver.h"
#include "game/core/player_profile.h"
#include "game/shell/main_menu.h"
#include "game/shell/start_loading.h"
#include "tests/apps/kxgame_flow/game_run.h"
#include "tests/engine/platform/xvfb.h"
#include "social_world.h"

namespace kx::test {
namespace {

namespace fs = std::filesystem;

using flow::AccentRed;
using flow::kScale;

// Pixels of the canvas rectangle (1920 x 1080 units, y up) that pass `test`.
int Count(const Texture& t, float x0, float y0, float x1, float y1, const std::function<bool(Color32)>& test) {
  int n = 0;
  for (int y = static_cast<int>(y0 * kScale); y < static_cast<int>(y1 * kScale); ++y)
    for (int x = static_cast<int>(x0 * kScale); x < static_cast<int>(x1 * kScale); ++x) n += test(t.GetPixel32(x, y));
  return n;
}
bool Bright(Color32 c) { return c.r > 180 && c.g > 180 && c.b > 180; }
bool Green(Color32 c) { return c.g > 150 && c.r < 110 && c.b < 110; }

void Post(const std::shared_ptr<LoginWorld::Shared>& shared, Account& a, int32_t trophies, const char* friendName) {
  auto d = SignIn(shared, a);
  d->world->current->SetCurrentTrophies(trophies);
  d->login->SetAllStatistics(*d->world->current);
  if (friendName) d->login->SubmitAddFriendRequest(friendName);
  Settle(*d);
}

TEST(XvfbSocialWindows, BoardsFriendsAndAConferenceAsAPersonUsesThem) {
  const std::string binary = ::kx::testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  TempDir serverFolder;
  std::unique_ptr<BackendServer> started = StartServer(serverFolder);
  const BackendServer& server = *started;
  ASSERT_FALSE(server.url().empty());
  auto shared = std::make_shared<LoginWorld::Shared>(server.url());
  shared->timeBetweenSaves = 0;
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  for (Account* a : {&ana, &ben}) CreateAccountOnServer(shared, server, *a);
  Post(shared, ben, 50, nullptr);
  Post(shared, ana, 30, "Ben");

  flow::XvfbGame game;
  flow::GameRun run;
  game.Open(binary, "social_game", run, [&](GameAppConfig& c) {
    c.autopilot = false;
    c.skipAuthoredWaits = true;
    c.storage.data_folder = ana.device.path() / "game";
    c.backendServer = server.url();
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ui::UiDriver& driver = *run.driver;
  Engine& engine = run.app->engine();
  auto text = [&](const std::string& path) { return driver.ReadText(path).value_or("<none>"); };

  ASSERT_TRUE(run.RunUntil(
      [] {
        StartLoading* l = StartLoading::instance();
        return l && l->_authPanel && l->_authPanel->activeInHierarchy();
      },
      2000));
  BackEndLogin::instance()->LogInWithTypedEmail(ana.email, kSocialPassword);
  ASSERT_TRUE(run.RunUntil([] { return MainMenuUIManager::instance() && MainMenuUIManager::instance()->isInit; }, 3000));
  engine.RunFrame();
  if (driver.Visible("Main Menu Canvas/Windows/Welcome")) run.Click("Main Menu Canvas/Windows/Welcome/Panel/OK");
  engine.RunFrames(600);  // the sign-in's toasts go

  // The leaderboard opens on the global trophies board: one row per player, best first.
  const std::string board = "Main Menu Canvas/Windows/Leaderboard Window/Panel/";
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Leaderboards"));
  ASSERT_TRUE(run.RunUntil([&] { return driver.Visible(board + "Rows/Leaderboard Row[1]"); }, 300)) << driver.Dump();
  EXPECT_EQ(text(board + "Board Title"), "Trophies");
  EXPECT_EQ(text(board + "Rows/Leaderboard Row[0]/Pos"), "1");
  EXPECT_EQ(text(board + "Rows/Leaderboard Row[0]/Name"), "Ben");
  EXPECT_EQ(text(board + "Rows/Leaderboard Row[0]/Value"), "50");
  EXPECT_EQ(text(board + "Rows/Leaderboard Row[1]/Name"), "Ana");
  {
    const Texture s = run.Shot("1_leaderboard");
    // Row text is drawn in the list (top of the list: canvas y 846-880), none below the rows.
    EXPECT_GT(Count(s, 800, 810, 1600, 882, Bright), 40);
    EXPECT_EQ(Count(s, 800, 300, 1600, 500, Bright), 0);
  }
  ASSERT_TRUE(run.Click(board + "Friends Longest Field Goal"));
  ASSERT_TRUE(run.RunUntil([&] { return driver.Visible(board + "Rows/Leaderboard Row[1]"); }, 300));
  EXPECT_EQ(text(board + "Board Title"), "Longest Field Goal Made");
  EXPECT_FALSE(driver.Visible(board + "Rows/Leaderboard Row[2]"));  // the earlier board's rows went
  ASSERT_TRUE(run.Click(board + "Close"));

  // The friends window lists the friend with his buttons.
  const std::string friends = "Main Menu Canvas/Windows/Friends Window/Panel/";
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Friends"));
  ASSERT_TRUE(run.RunUntil([&] { return driver.Visible(friends + "Rows/Friend Row[0]"); }, 300));
  EXPECT_EQ(text(friends + "Rows/Friend Row[0]/FriendName"), "Ben");
  EXPECT_TRUE(driver.Visible(friends + "Rows/Friend Row[0]/Challenge"));
  EXPECT_FALSE(driver.Visible(friends + "Rows/Friend Row[1]"));
  {
    const Texture s = run.Shot("2_friends");
    EXPECT_GT(Count(s, 500, 930, 660, 970, AccentRed), 100) << "the add-friend button";
    EXPECT_GT(Count(s, 330, 780, 700, 880, Bright), 30) << "the friend's name";
  }

  // A conference made from the text-entry dialog; its window opens from the friends window.
  const std::string conf = "Main Menu Canvas/Windows/Conference Window/Panel/";
  ASSERT_TRUE(run.Click(friends + "Conference"));
  engine.RunFrames(10);
  ASSERT_TRUE(driver.Visible(conf + "Create Or Join/Create Conference"));
  EXPECT_EQ(text(conf + "Conference Name"), "conference manager");
  ASSERT_TRUE(run.Click(conf + "Create Or Join/Create Conference"));
  ASSERT_TRUE(driver.Visible("Main Menu Canvas/Dialogs/Text Input Window"));
  ASSERT_TRUE(driver.Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Harbor League")) << driver.error();
  ASSERT_TRUE(run.Click("Main Menu Canvas/Dialogs/Text Input Window/Panel/Save"));
  ASSERT_TRUE(run.RunUntil([&] { return driver.Visible(conf + "Conference View"); }, 300));
  EXPECT_EQ(text(conf + "Conference Name"), "Harbor League");
  EXPECT_FALSE(driver.Visible(conf + "Conference View/Members/Member Row[0]"));  // no listing ran yet
  // Closed and opened again: the listing shows the player's own row once, without a remove button.
  engine.RunFrames(10);
  ASSERT_TRUE(run.Click(conf + "Close"));
  engine.RunFrames(10);
  EXPECT_FALSE(driver.Visible(conf));
  ASSERT_TRUE(run.Click(friends + "Conference"));
  ASSERT_TRUE(run.RunUntil([&] { return driver.Visible(conf + "Conference View/Members/Member Row[0]"); }, 300));
  engine.RunFrames(10);
  EXPECT_FALSE(driver.Visible(conf + "Conference View/Members/Member Row[1]"));
  EXPECT_EQ(text(conf + "Conference View/Members/Member Row[0]/Role"), "admins");
  EXPECT_FALSE(driver.Visible(conf + "Conference View/Members/Member Row[0]/Remove"));
  ASSERT_TRUE(driver.Type(conf + "Conference View/Chat Input", "good game")) << driver.error();
  ASSERT_TRUE(run.Click(conf + "Conference View/Send"));
  EXPECT_EQ(text(conf + "Conference View/Chat/Chat Line[0]/Name"), "Ana");
  EXPECT_EQ(text(conf + "Conference View/Chat/Chat Line[0]/Message"), "good game");
  {
    const Texture s = run.Shot("3_conference");
    EXPECT_GT(Count(s, 1260, 785, 1420, 820, Green), 20) << "the player's name in green";
    EXPECT_GT(Count(s, 500, 900, 1400, 960, Bright), 60) << "the conference name";
  }
  // Leaving asks first, then closes the window and leaves the conference.
  ASSERT_TRUE(run.Click(conf + "Conference View/Leave"));
  EXPECT_EQ(text("Main Menu Canvas/Dialogs/Confirmation Window/Panel/Info"), "Are you sure want to leave this conference?");
  ASSERT_TRUE(run.Click("Main Menu Canvas/Dialogs/Confirmation Window/Panel/Confirm"));
  ASSERT_TRUE(run.RunUntil([&] { return !driver.Visible(conf); }, 300));
  EXPECT_FALSE(BackEndLogin::instance()->isInConf);
  EXPECT_TRUE(driver.Visible(friends));  // the friends window it opened from is still there

  run.Stop();
}

}  // namespace
}  // namespace kx::test
