// The roster's windows in the whole game on a private Xvfb display, opened from the main menu
// and used as a person would: the roster list, a training started for credits and finished at
// once for diamonds on an injected server clock, and the team recovery after an online match
// ended for diamonds from the play choices. Each window is saved as a PNG and checked by its
// pixels. Skipped only when Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/career/team_manager.h"
#include "game/career/training_manager.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/start_loading.h"
#include "game_run.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/game/career/roster/server_clock.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using flow::At;
using flow::Describe;
using flow::GameRun;
using flow::kH;
using flow::kW;
using flow::Navy;

bool Orange(Color32 c) { return c.r > 200 && c.g > 110 && c.g < 190 && c.b < 90; }
bool White(Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Whether some pixel of the canvas box (centre, size) passes `test`.
bool Any(const Texture& t, float cx, float cy, float w, float h, bool (*test)(Color32)) {
  for (float y = cy - h / 2; y <= cy + h / 2; y += 1.5f)
    for (float x = cx - w / 2; x <= cx + w / 2; x += 1.5f)
      if (test(At(t, x, y))) return true;
  return false;
}

TEST(RosterWindowsInTheGame, TrainAndFinishAPlayerThenEndTheTeamsRest) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  flow::XvfbGame game;
  GameRun run;
  game.Open(binary, "roster_game", run);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible("Login Canvas/Sign In Panel/Play As Guest"); }, 400));
  ASSERT_TRUE(run.Click("Login Canvas/Sign In Panel/Play As Guest"));
  ASSERT_TRUE(run.Click("Login Canvas/Guest Warning/Confirm Guest"));
  ASSERT_TRUE(run.MainMenu());

  test::ServerClock clock;
  BackendLink* signedIn = SessionLinks::Get().backend;
  SessionLinks::Get().backend = &clock;
  PlayerProfile& profile = *SessionManager::instance()->currentPlayerProfile;
  TeamManager& team = *TeamManager::instance();
  TrainingManager& training = *TrainingManager::instance();
  profile.currentCredits = 5000;
  profile.currentDiamonds = 500;
  const std::string menu = "Main Menu Canvas/";
  const std::string row = menu + "Windows/Roster/Panel/Rows/QB";
  const std::string trainer = menu + "Windows/Train Player/Panel/";
  const int level = team.FindPlayer(Position::QB)->lvl;

  // The roster list: a row per position over the navy panel, the names in white.
  ASSERT_TRUE(run.Click(menu + "Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(run.driver->Visible(row)) << run.driver->Dump();
  EXPECT_EQ(run.driver->ReadText(row + "/Name"), team.FindPlayer(Position::QB)->n);
  {
    const Texture s = run.Shot("1_roster");
    EXPECT_TRUE(Navy(At(s, 960, 130))) << "roster panel " << Describe(At(s, 960, 130));
    // The first row sits at (330, 860): its name shows white on the row's button.
    EXPECT_TRUE(Any(s, 330 + 20, 860, 240, 40, White)) << "QB row name";
    EXPECT_FALSE(Any(s, 330 + 20, 860, 240, 40, Orange)) << "not training yet";
  }

  // The training window: start for credits after the question.
  ASSERT_TRUE(run.Click(row));
  ASSERT_TRUE(run.driver->Visible(trainer + "Train"));
  EXPECT_EQ(run.driver->ReadText(trainer + "Position"), "Quarterback");
  {
    const Texture s = run.Shot("2_training_window");
    EXPECT_TRUE(flow::AccentRed(At(s, 960 - 250, 540 - 300))) << "train button " << Describe(At(s, 710, 240));
    EXPECT_TRUE(Navy(At(s, 960 + 450, 540 + 350))) << "training panel " << Describe(At(s, 1410, 890));
  }
  const int price = std::stoi(run.driver->ReadText(trainer + "Price").value_or("-1"));
  ASSERT_TRUE(run.Click(trainer + "Train"));
  ASSERT_TRUE(run.driver->Visible(menu + "Dialogs/Confirmation Window"));
  run.Shot("3_confirm_training");
  ASSERT_TRUE(run.Click(menu + "Dialogs/Confirmation Window/Panel/Confirm"));
  EXPECT_EQ(profile.currentCredits, 5000 - price);
  ASSERT_TRUE(training.IsPlayerInTraining(Position::QB));
  run.app->engine().RunFrame();
  {
    const Texture s = run.Shot("4_roster_training");
    EXPECT_TRUE(Any(s, 330 + 20, 860, 240, 40, Orange)) << "the training QB's name turns orange";
  }

  // Finish it now for diamonds.
  ASSERT_TRUE(run.Click(row));
  ASSERT_TRUE(run.driver->Visible(trainer + "Finish Now"));
  EXPECT_TRUE(run.driver->Visible(trainer + "Time Remaining"));
  const int diamonds = std::stoi(run.driver->ReadText(trainer + "Price").value_or("-1"));
  EXPECT_EQ(diamonds, training.GetFinishNowCost(Position::QB));
  run.Shot("5_finish_now");
  ASSERT_TRUE(run.Click(trainer + "Finish Now"));
  ASSERT_TRUE(run.Click(menu + "Dialogs/Confirmation Window/Panel/Confirm"));
  EXPECT_EQ(profile.currentDiamonds, 500 - diamonds);
  EXPECT_EQ(team.FindPlayer(Position::QB)->lvl, level + 1);
  EXPECT_FALSE(training.IsPlayerInTraining(Position::QB));
  run.app->engine().RunFrame();
  {
    const Texture s = run.Shot("6_roster_done");
    EXPECT_FALSE(Any(s, 330 + 20, 860, 240, 40, Orange)) << "back to white";
  }
  ASSERT_TRUE(run.Click(menu + "Windows/Roster/Panel/Close"));

  // An online match two minutes ago: the play choices show the rest and its "Recover".
  profile.lastPlayedGame = clock.now.AddSeconds(-120).ToString();
  ASSERT_TRUE(run.Click(menu + "Main Panel/Play"));
  ASSERT_TRUE(run.driver->Visible(menu + "Windows/Play Choices/Panel/Recovery Time"));
  EXPECT_FALSE(team.canPlay);
  ASSERT_TRUE(run.Click(menu + "Windows/Play Choices/Panel/Recovery Time/Recover"));
  ASSERT_TRUE(run.driver->Visible(menu + "Windows/Recovery"));
  const int cost = std::stoi(run.driver->ReadText(menu + "Windows/Recovery/Panel/Diamond Cost").value_or("-1"));
  EXPECT_EQ(cost, 2 * static_cast<int>(WholeMinutes(team.GetRecoveryTimeRemaining())));
  {
    const Texture s = run.Shot("7_recovery");
    EXPECT_TRUE(flow::AccentRed(At(s, 960 + 260, 540 - 190))) << "spend-diamonds button " << Describe(At(s, 1220, 350));
    EXPECT_TRUE(Navy(At(s, 960 - 500, 540 + 340))) << "recovery panel " << Describe(At(s, 460, 880));
  }
  const int before = profile.currentDiamonds;
  ASSERT_TRUE(run.Click(menu + "Windows/Recovery/Panel/Spend Diamonds"));
  EXPECT_EQ(profile.currentDiamonds, before - cost);
  EXPECT_TRUE(team.canPlay);
  EXPECT_FALSE(run.driver->Visible(menu + "Windows/Recovery"));
  EXPECT_FALSE(run.driver->Visible(menu + "Windows/Play Choices/Panel/Recovery Time"));
  run.Shot("8_recovered");

  SessionLinks::Get().backend = signedIn;
  run.Stop();
  fs::remove_all(game.data);
}

}  // namespace
}  // namespace kx
