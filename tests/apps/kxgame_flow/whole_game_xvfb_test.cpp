// The whole game in a real window on a private Xvfb display, clicked through as a person
// would: the intro, the guest sign-in, the loading bar, the main menu, a contact e-mail that
// verifies the account, the quick-play options, a match played by the autopilot to its box
// score left by its button, the main menu showing what it paid and the cloud copy holding
// it, a restart that keeps it, a display name changed in the settings, and the logout back to
// "Authentication". Each screen is saved as a PNG and checked by its pixels. Skipped only
// when Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/game_app.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/ui/driver.h"
#include "game/backend/backend_host.h"
#include "game/backend/backend_login.h"
#include "game/backend/service/backend_service.h"
#include "game/core/player_profile.h"
#include "game/core/save_json.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/match/game_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/start_loading.h"
#include "game_run.h"
#include "tests/engine/platform/xvfb.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

using flow::AccentRed;
using flow::At;
using flow::Describe;
using flow::FieldGreen;
using flow::GameRun;
using flow::kH;
using flow::kW;
using flow::Navy;

// Runs frames until `answered` is set by a backend answer (false: it never came).
bool Await(GameRun& run, const bool& answered, int maxFrames = 200) {
  return run.RunUntil([&] { return answered; }, maxFrames);
}
// The signed-in player's cloud record as the service holds it now ("" when there is none),
// read through the game's own backend client.
std::string CloudRecord(GameRun& run) {
  backend::BackendClient* client = backend::BackendHost::Of(run.app->engine()).Client();
  BackEndLogin* login = BackEndLogin::instance();
  if (!client || !login) return {};
  bool answered = false;
  std::string url, body;
  client->GetFiles(
      backend::GetFilesRequest{{login->entityId, login->entityType}},
      [&](const backend::GetFilesResult& r) {
        if (auto it = r.metadata.find(kCloudSaveFileName); it != r.metadata.end()) url = it->second.downloadUrl;
        answered = true;
      },
      [&](const backend::Error&) { answered = true; });
  if (!Await(run, answered) || url.empty()) return {};
  answered = false;
  client->WebGet(
      url,
      [&](const std::string& bytes) {
        body = bytes;
        answered = true;
      },
      [&](const backend::Error&) { answered = true; });
  Await(run, answered);
  return body;
}
// The signed-in player's display name as the service holds it.
std::string CloudDisplayName(GameRun& run) {
  backend::BackendClient* client = backend::BackendHost::Of(run.app->engine()).Client();
  if (!client) return {};
  bool answered = false;
  std::string name = "<no answer>";
  backend::GetPlayerProfileRequest r;
  r.profileConstraints.showDisplayName = true;
  client->GetPlayerProfile(
      r,
      [&](const backend::GetPlayerProfileResult& p) {
        name = p.playerProfile.displayName;
        answered = true;
      },
      [&](const backend::Error&) { answered = true; });
  Await(run, answered);
  return name;
}
// From the sign-in choices through the guest login to the main menu.
bool GuestSignIn(GameRun& run) {
  return run.RunUntil([&] { return run.driver->Visible("Login Canvas/Sign In Panel/Play As Guest"); }, 400) &&
         run.Click("Login Canvas/Sign In Panel/Play As Guest") &&
         run.Click("Login Canvas/Guest Warning/Confirm Guest") && run.MainMenu();
}

TEST(WholeGame, FromTheIntroThroughAQuickPlayMatchToTheLogout) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  flow::XvfbGame game;
  GameRun run;
  game.Open(binary, "whole_game", run);
  const fs::path& data = game.data;
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // The intro plays its length, then the login screen offers the sign-in choices.
  ASSERT_TRUE(run.RunUntil([] { return StartLoading::instance() != nullptr; }, 400)) << "no login screen after the intro";
  EXPECT_GE(run.app->engine().time().time, 3.4) << "the intro was cut short";
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible("Login Canvas/Sign In Panel/Play As Guest"); }, 50));
  {
    const Texture s = run.Shot("1_login");
    EXPECT_TRUE(AccentRed(At(s, 960 - 300 + 240, 410))) << "guest button " << Describe(At(s, 900, 410));
    EXPECT_TRUE(Navy(At(s, 360, 670))) << "sign-in panel " << Describe(At(s, 360, 670));
    EXPECT_TRUE(FieldGreen(At(s, 960, 40))) << "field background " << Describe(At(s, 960, 40));
  }
  ASSERT_TRUE(run.Click("Login Canvas/Sign In Panel/Play As Guest"));
  ASSERT_TRUE(run.driver->Visible("Login Canvas/Guest Warning"));
  ASSERT_TRUE(run.Click("Login Canvas/Guest Warning/Confirm Guest"));

  // The loading bar fills behind the account start-up, then the main menu opens.
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible("Login Canvas/Loading Bar"); }, 20));
  ASSERT_TRUE(run.RunUntil([] { return StartLoading::instance()->fill() >= 0.8f; }, 20));
  {
    const Texture s = run.Shot("2_loading");
    const float fill = StartLoading::instance()->fill();
    ASSERT_LT(fill, 0.95f);
    EXPECT_GT(At(s, 360 + 0.3f * 1200, 240).g, 150) << "filled part " << Describe(At(s, 720, 240));
    const Color32 empty = At(s, 360 + 0.93f * 1200, 240);
    EXPECT_LT(empty.g, 80) << "unfilled part " << Describe(empty);
    EXPECT_EQ(run.driver->ReadText("Login Canvas/Loading Bar/Loading Text").value_or("").rfind("Loading ", 0), 0u);
  }
  const double loadStarted = run.app->engine().time().time;
  ASSERT_TRUE(run.RunUntil([] { return MainMenuUIManager::instance() && MainMenuUIManager::instance()->isInit; }, 400));
  EXPECT_GE(run.app->engine().time().time - loadStarted, 4.5) << "the loading bar's shortest time";
  run.app->engine().RunFrame();
  EXPECT_TRUE(run.driver->Visible("Main Menu Canvas/Windows/Welcome"));
  run.Shot("3_welcome");
  ASSERT_TRUE(run.MainMenu());
  ASSERT_TRUE(SessionManager::instance() && SessionManager::instance()->isPlayerAuthenticated);
  {
    const Texture s = run.Shot("3_main_menu");
    EXPECT_TRUE(AccentRed(At(s, 960 + 260, 480))) << "play button " << Describe(At(s, 1220, 480));
    EXPECT_TRUE(Navy(At(s, 60, 1010))) << "top bar " << Describe(At(s, 60, 1010));
    EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Main Panel/Top Bar/Credits"),
              std::to_string(SessionManager::instance()->currentPlayerProfile->GetCurrentCredits()));
  }

  // The guest gives a contact e-mail in the settings and follows the link the service mails
  // (its admin side stands in for the click): from the next sign-in the account is verified,
  // so its record is kept in the cloud from then on.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Panel/Update Email"));
  ASSERT_TRUE(run.driver->Type("Main Menu Canvas/Windows/Settings/Panel/Contact Email", "coach@example.org"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Panel/Save Email"));
  {
    std::string error;
    auto service = backend::BackendService::Open({.databaseFile = data / "backend.sqlite"}, &error);
    ASSERT_TRUE(service) << error;
    ASSERT_TRUE(run.RunUntil([&] { return service->ConfirmContactEmail("coach@example.org"); }, 200))
        << "the contact e-mail never reached the service";
  }
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Panel/Close"));
  run.Stop();
  run.Start(*game.window, data);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(GuestSignIn(run));
  ASSERT_TRUE(BackEndLogin::instance()->userIsVerified);
  SessionManager* hub = SessionManager::instance();
  ASSERT_TRUE(hub && hub->isPlayerAuthenticated);
  PlayerProfile& profile = *hub->currentPlayerProfile;
  const int exp0 = profile.GetCurrentExp(), credits0 = profile.GetCurrentCredits();

  // The quick-play options: the shortest quarters, then the match.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Play"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Play Choices/Panel/Quick Play"));
  ASSERT_TRUE(run.driver->SetSlider("Main Menu Canvas/Windows/Quick Play Options/Panel/Quarter Length", 0))
      << run.driver->error();
  EXPECT_FLOAT_EQ(hub->quickplayGameConfig->quarterLength, 1.f);
  run.Shot("4_quick_play_options");
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Quick Play Options/Panel/Start Match"));
  ASSERT_TRUE(run.RunUntil([] { return GameManager::instance != nullptr; }, 5));
  EXPECT_EQ(hub->gameType, GameType::Exhibition);
  Renderer2D::Of(run.app->engine()).SetAutoRender(false);
  ASSERT_TRUE(run.RunUntil([] { return GameManager::instance && GameManager::instance->GetGameOver(); }, 400000))
      << "the match never ended";
  Renderer2D::Of(run.app->engine()).SetAutoRender(true);
  const int exp1 = profile.GetCurrentExp(), credits1 = profile.GetCurrentCredits();
  EXPECT_GT(exp1, exp0);
  EXPECT_GT(credits1, credits0);
  // The box score shows, and its button leaves the match (before the autopilot's own wait).
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible("Box Score"); }, 120)) << "no box score";
  {
    const Texture s = run.Shot("5_box_score");
    EXPECT_TRUE(Navy(At(s, 960 - 520, 540))) << "box score panel " << Describe(At(s, 440, 540));
  }
  const double leftAt = run.app->engine().time().time;
  ASSERT_TRUE(run.Click("Continue"));
  ASSERT_TRUE(run.MainMenu());
  // What the match paid, and any quest the match completed paying on the menu's return.
  const int exp2 = profile.GetCurrentExp(), credits2 = profile.GetCurrentCredits();
  {
    run.Shot("6_main_menu_after_match");
    EXPECT_GE(credits2, credits1);
    EXPECT_GE(exp2, exp1);
    EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Main Panel/Top Bar/Credits"), std::to_string(credits2));
    EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Main Panel/Top Bar/Experience"), std::to_string(exp2) + " XP");
  }
  EXPECT_LT(run.app->engine().time().time - leftAt, 9.0) << "the menu came by the autopilot's wait, not the button";
  // The cloud copy: the record the service holds reaches what the menu shows (an upload
  // waits out the throttle since the last one).
  GameSave cloud;
  for (int tries = 0; tries < 40; ++tries) {
    if (GameSaveFromJson(CloudRecord(run), &cloud) && cloud.c == credits2 && cloud.exp == exp2) break;
    run.RunUntil([] { return false; }, 50);
  }
  EXPECT_EQ(cloud.c, credits2) << "credits in the cloud copy";
  EXPECT_EQ(cloud.exp, exp2) << "experience in the cloud copy";
  EXPECT_GT(cloud.lGP, 0) << "the quick-play match counted in the cloud copy";

  // A new process on the same data folder: the guest plays on with what the match paid.
  run.Stop();
  run.Start(*game.window, data);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(GuestSignIn(run));
  EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Main Panel/Top Bar/Credits"), std::to_string(credits2));
  EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Main Panel/Top Bar/Experience"), std::to_string(exp2) + " XP");
  // The device file is named by the account's 4-digit player id.
  bool deviceFile = false;
  for (const auto& e : fs::directory_iterator(data))
    deviceFile |= e.path().extension() == ".ec" && e.path().stem().string().size() == 4;
  EXPECT_TRUE(deviceFile) << "the device file";

  // The display name changed in the settings reaches the profile and the account.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Panel/Edit Display Name"));
  ASSERT_TRUE(run.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Coach Kay"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Dialogs/Text Input Window/Panel/Save"));
  EXPECT_EQ(SessionManager::instance()->currentPlayerProfile->userDisplayName, "Coach Kay");
  EXPECT_EQ(run.driver->ReadText("Main Menu Canvas/Windows/Settings/Panel/Display Name"), "Coach Kay");
  EXPECT_EQ(CloudDisplayName(run), "Coach Kay");

  // Logout from the settings: back at "Authentication" with the sign-in choices.
  run.Shot("7_settings");
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Panel/Logout"));
  ASSERT_TRUE(run.Click("Main Menu Canvas/Windows/Settings/Logout Warning/Panel/Confirm Logout"));
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible("Login Canvas/Sign In Panel/Play As Guest"); }, 100));
  EXPECT_EQ(run.app->engine().scenes().activeSceneName(), "Authentication");
  EXPECT_FALSE(SessionManager::instance()->isPlayerAuthenticated);
  {
    const Texture s = run.Shot("8_after_logout");
    EXPECT_TRUE(AccentRed(At(s, 900, 410))) << "guest button " << Describe(At(s, 900, 410));
  }
  run.Stop();
  fs::remove_all(data);
}

}  // namespace
}  // namespace kx
