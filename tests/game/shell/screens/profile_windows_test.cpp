// The main menu's read-only windows of the player's own records, opened through its buttons:
// the career statistics, the inventory, and the season results that show when a season
// played while the menu was away has ended.
#include <fmt/format.h>

#include "game/career/season_manager.h"
#include "game/core/player_profile.h"
#include "game/shell/profile_windows.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

// The backend's view of the account.
struct FakeBackend : BackendLink {
  // Tests set this before the window opens, since the window reads the account marks when it is
  // filled.
  bool verified = false;
  std::string id = "4821";
  bool userIsVerified() const override { return verified; }
  // Differs from the profile's "Coach Rivera", so the display name check also shows that the
  // window takes the name from the profile and not from here.
  std::string GetDisplayName() const override { return "Player"; }
  std::string player4digitID() const override { return id; }
  // With the clock reported as unknown, the month and time below are only values the interface
  // needs.
  bool ServerClockKnown() const override { return false; }
  int32_t ServerMonth() const override { return 1; }
  DateTime savedUTCTime() const override { return DateTime::MinValue(); }
  // The listener is dropped, so nothing that waits for the server time is ever called back.
  void AddTimeFirstSavedListener(std::function<void()>) override {}
  std::string networkPlayerDisplayName() const override { return {}; }
  void StartMultiplayerSearch() override {}
};

// Builds a new list on each call, so every Menu gets window entries of its own.
std::vector<MainMenuWindow> ProfileWindows() { return {ProfileStatsWindow(), InventoryWindow()}; }

// Runs twice, each time with a new menu, because the verified mark is the only thing that differs.
// The profile values are all distinct, so a text bound to the wrong field shows up as a mismatch.
TEST(ProfileWindows, CareerStatisticsShowTheProfileAndTheAccountMarks) {
  for (const bool verified : {false, true}) {
    SCOPED_TRACE(verified ? "verified" : "not verified");
    FakeBackend backend;
    backend.verified = verified;
    Menu m(true, ProfileWindows());
    // The link is set after the menu is built. This works because the window asks the backend when
    // it is opened. The backend is declared before the menu and so outlives it.
    SessionLinks::Get().backend = &backend;
    PlayerProfile& p = *m.hub->currentPlayerProfile;
    p.userDisplayName = "Coach Rivera";
    p.experiencePoints = 420;
    p.currentLaurels = 12;
    p.localGamesPlayed = 7;
    p.localGamesWon = 5;
    p.pointsFor = 133;
    p.pointsAllowed = 98;
    p.touchdownsScored = 17;
    p.fieldGoalsMade = 3;
    p.fieldGoalsAttempted = 4;
    p.interceptionsGained = 2;
    p.interceptionsThrown = 6;
    p.ECCsWon = 1;
    p.longestFiedlGoal = 47;
    p.mostPassingYardsInGame = 310;
    p.mostRushingYardsInGame = 144;
    ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Profile"));
    ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Profile"));
    // Most rows show one field as it is. The record is derived: 7 played less 5 won gives 2 lost,
    // hence "5 - 2". The field goals pair made with attempted, "3 / 4".
    const std::pair<const char*, const char*> shown[] = {
        {"Display Name", "Coach Rivera"},    {"Player ID", "4821"},
        {"Experience/Value", "420"},         {"Laurels/Value", "12"},
        {"Games Played/Value", "7"},         {"Record/Value", "5 - 2"},
        {"Points For/Value", "133"},         {"Points Allowed/Value", "98"},
        {"Touchdowns/Value", "17"},          {"Field Goals/Value", "3 / 4"},
        {"Interceptions Gained/Value", "2"}, {"Interceptions Thrown/Value", "6"},
        {"Championships/Value", "1"},        {"Longest Field Goal/Value", "47"},
        {"Most Passing Yards/Value", "310"}, {"Most Rushing Yards/Value", "144"},
    };
    for (const auto& [path, text] : shown)
      EXPECT_EQ(m.Text(std::string("Windows/Profile/Panel/") + path), text) << path;
    // Exactly one of the two marks may be visible for either state of the account.
    EXPECT_EQ(m.driver->Visible("Main Menu Canvas/Windows/Profile/Panel/Verified"), verified);
    EXPECT_EQ(m.driver->Visible("Main Menu Canvas/Windows/Profile/Panel/Not Verified"), !verified);
    ASSERT_TRUE(m.Click("Windows/Profile/Panel/Close"));
    EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Profile"));
    // The links outlive this pass while the backend ends with it, so the pointer is cleared before
    // it would dangle.
    SessionLinks::Get().backend = nullptr;
  }
}

// Shows that the texts are a snapshot. Juice goes from 3 to 5 and slots from 2 to 3 while the
// window is open, yet the new numbers appear only after it is closed and opened again.
TEST(ProfileWindows, WindowsAreFilledAtEachOpeningAndNotAfter) {
  Menu m(true, ProfileWindows());
  PlayerProfile& p = *m.hub->currentPlayerProfile;
  p.recoveryJuiceCount = 3;
  p.trainingSlots = 2;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Inventory"));
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Recovery Juice/Value"), "3");
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Training Slots/Value"), "2");
  // A change while the window is open shows at its next opening.
  p.IncrementRecoveryJuiceCount(2);
  p.IncrementTrainingSlotCount();
  // Still the old 3: the open window does not listen for changes of the profile.
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Recovery Juice/Value"), "3");
  ASSERT_TRUE(m.Click("Windows/Inventory/Panel/Close"));
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Inventory"));
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Recovery Juice/Value"), "5");
  EXPECT_EQ(m.Text("Windows/Inventory/Panel/Training Slots/Value"), "3");
  // A fresh account: no backend, no statistics yet.
  ASSERT_TRUE(m.Click("Windows/Inventory/Panel/Close"));
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Profile"));
  EXPECT_EQ(m.Text("Windows/Profile/Panel/Record/Value"), "0 - 0");
  // Without a backend there is no ID to show, and the account counts as not verified.
  EXPECT_EQ(m.Text("Windows/Profile/Panel/Player ID"), "");
  EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Profile/Panel/Not Verified"));
}

// Works on the window's component alone, in a bare engine without menu or buttons. Ten text
// objects are attached to its handles, Init fills them from one set of statistics, and the results
// are compared by position.
TEST(ProfileWindows, SeasonResultsTextsFollowTheirFormats) {
  SeasonData::Stats s;
  s.wins = 9;
  s.losses = 4;
  s.pointsFor = 301;
  s.pointsAllowed = 188;
  s.passingAttempts = 10;
  s.passesCompleted = 6;
  s.passingYards = 80;
  s.rushingAttempts = 31;
  s.rushingYards = 142;
  s.interceptions = 3;
  s.extraPointsMade = 20;
  s.extraAttempted = 22;
  s.fieldGoalsMade = 5;
  s.fieldGoalsAttempted = 7;
  s.longFG = 51;
  s.punts = 8;
  s.puntYds = 322;
  Engine engine;
  auto* w = engine.CreateObject("Results")->AddComponent<SeasonResultsWindowManager>();
  ui::Text* texts[10];
  // Pointers to members let one loop wire all the handles. This array, texts and expected share
  // their index, so a new row must go to the same place in each and the count of 10 must follow.
  Handle<ui::Text> SeasonResultsWindowManager::*fields[] = {&SeasonResultsWindowManager::recordTxt,
                                                            &SeasonResultsWindowManager::pointsforTxt,
                                                            &SeasonResultsWindowManager::pointsAllowedTxt,
                                                            &SeasonResultsWindowManager::passingTxt,
                                                            &SeasonResultsWindowManager::rushingTxt,
                                                            &SeasonResultsWindowManager::turnoversTxt,
                                                            &SeasonResultsWindowManager::interceptTxt,
                                                            &SeasonResultsWindowManager::xPTxt,
                                                            &SeasonResultsWindowManager::fGTxt,
                                                            &SeasonResultsWindowManager::puntTxt};
  for (int i = 0; i < 10; ++i) {
    texts[i] = engine.CreateObject("T")->AddComponent<ui::Text>();
    // The old text shows that Init writes every field. The empty turnovers text passes only if
    // Init has replaced "old" with nothing.
    texts[i]->text = "old";
    w->*fields[i] = texts[i];
  }
  w->Init(s);
  // The longest field goal follows in brackets, "5/7 (51)", and the punts are followed by their
  // yards, "8 - 322".
  const char* expected[] = {"9/4", "301", "188",   "10/6 - 80 yds", "31 - 142 yds",
                            "",    "3",   "20/22", "5/7 (51)",      "8 - 322"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(texts[i]->text, expected[i]) << i;
}

// Plays a whole season while no menu exists, then builds the menu again and expects the results
// window to open by itself. The season manager has to survive both scene changes, and the end of
// the season has to wait in a queue until the menu is there to show it.
TEST(ProfileWindows, TheSeasonResultsShowWhenTheMenuOpensAfterTheSeasonEnded) {
  Menu m(true, ProfileWindows());
  // The current season is static and shared by all tests of the process, so it is cleared here and
  // again at the end.
  SeasonManager::currentSeason.reset();
  // The manager is attached to the persistent root because it is still used after the menu scene
  // has been replaced by the match.
  GameObject* root = m.engine->Find("Persistent Root");
  ASSERT_NE(root, nullptr);
  auto* season = root->AddComponent<SeasonManager>();
  const SeasonSettings* settings = m.db.Get<SeasonSettings>(kSeasonSettingsAsset);
  ASSERT_NE(settings, nullptr);
  // The settings go in before Init, which sets up the season.
  season->Configure(*settings);
  season->Init();
  m.Step();
  // A running season must not open the window, so its later appearance is due to the season's end.
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Season Results"));
  // The player leaves for the season's matches: every week won, each with the same box score.
  m.engine->scenes().Register("Match", [](Engine& e) { e.CreateObject("Match"); });
  m.engine->scenes().LoadScene("Match");
  m.Step();
  // With no menu linked, the end of the season cannot be shown at once and has to be queued.
  ASSERT_EQ(SessionLinks::Get().mainMenu, nullptr);
  GameStatsContainer game;
  game.pointsFor = 24;
  game.pointsAllowed = 10;
  game.passAttempts = 20;
  game.passesCompleted = 12;
  game.passingYards = 150;
  game.fgMade = 1;
  game.fgAttempt = 2;
  game.longFG = 38;
  // Bounds the loop, so a season that never reports its end fails the assertion below instead of
  // running forever.
  const int most = settings->regularSeasonLength + settings->playoffsLength;
  int weeks = 0;
  for (; weeks < most && !season->CurrentSeasonStats().isOver; ++weeks) {
    // The box score goes in before the result. The result can end the season, and the totals must
    // already hold that week's numbers by then.
    season->AddStats(game);
    season->SeasonModeGameResult(true);
  }
  ASSERT_TRUE(season->CurrentSeasonStats().isOver);
  // A copy, so the comparison does not depend on what the manager does with its season once the
  // menu is open.
  const SeasonData::Stats ended = season->CurrentSeasonStats();
  // Back in the menu the queued season end opens the window with the ended season.
  m.Build();
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Season Results")) << m.driver->Dump();
  const std::string row = "Windows/Season Results/Panel/";
  EXPECT_EQ(m.Text(row + "Record/Value"), fmt::format("{}/{}", ended.wins, ended.losses));
  // The totals are the box score times the weeks played: 3 weeks would give 72 points and "3/6
  // (38)" for field goals. The longest field goal does not grow, since it is a maximum and not a
  // sum.
  EXPECT_EQ(m.Text(row + "Points For/Value"), std::to_string(24 * weeks));
  EXPECT_EQ(m.Text(row + "Passing/Value"), fmt::format("{}/{} - {} yds", 20 * weeks, 12 * weeks, 150 * weeks));
  EXPECT_EQ(m.Text(row + "Field Goals/Value"), fmt::format("{}/{} (38)", weeks, 2 * weeks));
  ASSERT_TRUE(m.Click("Windows/Season Results/Panel/Close"));
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Season Results"));
  SeasonManager::currentSeason.reset();
}

}  // namespace
}  // namespace kx
