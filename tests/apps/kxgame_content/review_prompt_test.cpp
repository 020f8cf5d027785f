// The review prompt in the whole game, headless: the device guest's quick-play matches are
// counted in the profile, which the data folder keeps across a restart; the tenth match's
// return to the main menu puts the review panel up, the eleventh's does not.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/game_app.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/start_loading.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

struct Played {
  bool backInMenu = false;
  int32_t countBefore = -1, countAfter = -1;
  bool panelShown = false;
};

PlayerProfile* Profile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}

// One run of the game: the guest signs in, `seed` (when not negative) becomes the quick-play
// count before the match, one autopilot quick-play match is played back to the main menu.
Played PlayOneRun(AssetDatabase& db, const fs::path& folder, int32_t seed) {
  GameAppConfig config;
  config.storage.data_folder = folder;
  config.skipAuthoredWaits = true;
  config.autopilot = true;
  std::string error;
  auto app = GameApp::Create(db, config, &error);
  EXPECT_TRUE(app) << error;
  Played out;
  if (!app) return out;
  Engine& engine = app->engine();
  bool guestAsked = false, matchAsked = false;
  for (int frame = 0; frame < 400000; ++frame) {
    engine.RunFrame();
    StartLoading* login = StartLoading::instance();
    if (!guestAsked && login && login->_authPanel && login->_authPanel->activeInHierarchy()) {
      guestAsked = true;
      login->PlayAsGuestConfirm();
    }
    MainMenuUIManager* menu = MainMenuUIManager::instance();
    if (!menu || !menu->isInit) continue;
    if (!matchAsked) {
      matchAsked = true;
      if (seed >= 0) {
        Profile()->SetLocalGamesPlayed(seed);
        SessionManager::instance()->SavePlayerProfile();
      }
      out.countBefore = Profile()->localGamesPlayed;
      menu->OnClickQuickplayButton();
      continue;
    }
    if (engine.scenes().activeSceneName() == kMainMenuScene && Profile()->localGamesPlayed != out.countBefore) {
      engine.RunFrames(5);  // the request flow, then the panel
      out.backInMenu = true;
      out.countAfter = Profile()->localGamesPlayed;
      out.panelShown = engine.Find("ReviewPrompt") != nullptr;
      break;
    }
  }
  return out;
}

TEST(ReviewPromptInTheGame, TheTenthQuickPlayMatchAcrossARestartOffersTheStorePage) {
  const fs::path folder = fs::temp_directory_path() / ("kx_review_game_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  test::ShippedContent content;
  ASSERT_TRUE(content.report.ok()) << content.report.ToString();
  AssetDatabase& db = content.db;
  AssetDatabase::SetCurrent(&db);
  {
    LogCapture log;
    const Played first = PlayOneRun(db, folder, 9);  // as if nine matches were behind
    ASSERT_TRUE(first.backInMenu);
    EXPECT_EQ(first.countAfter, 10);
    EXPECT_TRUE(log.Contains("Requesting InApp Review"));
    EXPECT_TRUE(first.panelShown);
  }
  {
    LogCapture log;
    const Played second = PlayOneRun(db, folder, -1);  // a restart: the count comes back
    ASSERT_TRUE(second.backInMenu);
    EXPECT_EQ(second.countBefore, 10);
    EXPECT_EQ(second.countAfter, 11);
    EXPECT_FALSE(log.Contains("Requesting InApp Review"));
    EXPECT_FALSE(second.panelShown);
  }
  AssetDatabase::SetCurrent(nullptr);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kx
