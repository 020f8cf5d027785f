// The roster, training and recovery windows of the main menu on the shipped content, driven
// through the interface: rows filled from the roster, a training started for credits and
// finished for diamonds against an injected server clock, the refusals (short of currency, a
// stale confirmation, slots full, top level, a row outside the roster), the rename and skin
// switch, and the recovery gate with its window.
#include <algorithm>
#include <limits>

#include "apps/kxgame/roster_wiring.h"
#include "engine/core/log.h"
#include "game/backend/backend_login.h"
#include "game/career/team_manager.h"
#include "game/career/training_manager.h"
#include "game/core/content_names.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/shell/roster_windows.h"
#include "shell_world.h"
#include "tests/game/career/roster/server_clock.h"

namespace kx {
namespace {

// Records scheduling and cancelling in one list, so a test can check their order and that both use
// the same id. The message body and the time are not kept, and the two other ways of sending leave
// no trace.
struct RecordingNotes : NotificationLink {
  std::vector<std::string> calls;
  void SendNotificationNow(const std::string&, const std::string&) override {}
  void SendDelayedNotification(const std::string&, const std::string&, DateTime) override {}
  void SendExplicitDelayedNotification(const std::string& t, const std::string&, DateTime, int32_t id) override {
    calls.push_back(t + " " + std::to_string(id));
  }
  void CancelScheduledNotification(int32_t id) override { calls.push_back("cancel " + std::to_string(id)); }
};

// A signed-in player in a built main menu with the roster windows added. The constructor's order
// matters: links first, then the sign-in, then the windows, then the scene. The helpers take paths
// below the main menu canvas.
struct RosterMenu : testing::ShellWorld {
  test::ServerClock clock;
  RecordingNotes notes;
  MainMenuUIManager* menu = nullptr;
  std::vector<MainMenuWindow> windows;

  RosterMenu() {
    // Both links are set before the sign-in and the scene, so whatever is created there already
    // finds the test's clock and recorder.
    SessionLinks::Get().backend = &clock;
    SessionLinks::Get().notifications = &notes;
    SignIn();
    SceneFlowContent c;
    // The windows come from the game's own wiring, so the tests also cover how it registers them.
    AddRosterMenuWindows(c);
    // Copied into a member because the scene builder is given a pointer to the list, and the local
    // content ends with the constructor.
    windows = c.mainMenuWindows;
    {
      Engine::AwakeBatch batch(*engine);
      menu = BuildMainMenuScene(*engine, {.db = &db, .storage = storage.get(), .windows = &windows});
    }
    Step(2);
    // The welcome window does not have to appear. If it does, it is closed so that every test
    // starts from the bare menu.
    if (driver->Visible("Main Menu Canvas/Windows/Welcome")) Click("Windows/Welcome/Panel/OK");
  }
  PlayerProfile& profile() { return *hub->currentPlayerProfile; }
  // Dereferences the search result, so the position must be in the roster. The reference points
  // into the roster's own data and shows later changes.
  PlayerData& player(Position p) { return *TeamManager::instance()->FindPlayer(p); }
  bool Click(const std::string& path) {
    const bool ok = driver->Click("Main Menu Canvas/" + path);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  bool Shown(const std::string& path) { return driver->Visible("Main Menu Canvas/" + path); }
  // The placeholder tells a text that was not found from one that is empty.
  std::string Text(const std::string& path) { return driver->ReadText("Main Menu Canvas/" + path).value_or("<none>"); }
  std::string Row(Position p) { return "Windows/Roster/Panel/Rows/" + std::string(EnumName(p)); }
  void Yes() { Click("Dialogs/Confirmation Window/Panel/Confirm"); }
};

constexpr const char* kTrain = "Windows/Train Player/Panel/";

TEST(RosterWindows, TheRosterListShowsEveryPositionsNameAndLevel) {
  RosterMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(m.Shown("Windows/Roster")) << m.driver->Dump();
  // The position values run from 0 to 23, one row each, and the row objects are named after them.
  for (int i = 0; i < 24; ++i) {
    const Position p = static_cast<Position>(i);
    EXPECT_EQ(m.Text(m.Row(p) + "/Name"), m.player(p).n) << i;
    EXPECT_EQ(m.Text(m.Row(p) + "/Level"), std::to_string(m.player(p).lvl)) << i;
    EXPECT_EQ(m.Text(m.Row(p) + "/Position"), std::string(EnumName(p)));
  }
  ASSERT_TRUE(m.Click("Windows/Roster/Panel/Close"));
  EXPECT_FALSE(m.Shown("Windows/Roster"));
}

// Follows one quarterback through the whole course: refused for credits, started, refused for
// diamonds at the confirmation, finished. Balances are set to just below or just above the price,
// so each step shows both the limit and the exact amount taken.
TEST(RosterWindows, ATrainingStartsForCreditsAndFinishesNowForDiamonds) {
  RosterMenu m;
  const auto* costs = m.db.Get<PlayerUpgradeCostDatabase>(kPlayerUpgradeCostsName);
  TrainingManager& training = *TrainingManager::instance();
  // Level and cost are copied now, because finishing the training raises the level and with it the
  // cost that would be looked up.
  const int level = m.player(Position::QB).lvl;
  const int cost = costs->GetUpgradeCost(level);
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(m.Click(m.Row(Position::QB)));
  ASSERT_TRUE(m.Shown("Windows/Train Player"));
  EXPECT_EQ(m.Text(std::string(kTrain) + "Position"), "Quarterback");
  EXPECT_EQ(m.Text(std::string(kTrain) + "Name"), m.player(Position::QB).n);
  EXPECT_EQ(m.Text(std::string(kTrain) + "Price"), std::to_string(cost));
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Finish Now"));
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Time Remaining"));

  // Short of credits: refused, nothing asked.
  m.profile().currentCredits = cost - 1;
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Train"));
  EXPECT_EQ(m.toasts.Last(), "Not Enough Credits! Buy more in the shop!");
  // The balance is checked before the question, so a player who is one credit short is never asked
  // to confirm.
  EXPECT_FALSE(m.Shown("Dialogs/Confirmation Window"));
  m.profile().currentCredits = cost + 100;
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Train"));
  EXPECT_EQ(m.Text("Dialogs/Confirmation Window/Panel/Info"),
            "Are you sure you want to spend " + std::to_string(cost) + " credits to start training this player?");
  m.Yes();
  // Exactly the cost is gone: cost + 100 before, 100 left. The amount is taken on the
  // confirmation, not on the first click.
  EXPECT_EQ(m.profile().currentCredits, 100);
  EXPECT_TRUE(training.IsPlayerInTraining(Position::QB));
  EXPECT_FALSE(m.player(Position::QB).tts.empty());
  EXPECT_FALSE(m.Shown("Windows/Train Player"));
  ASSERT_EQ(m.notes.calls.size(), 1u);
  EXPECT_EQ(m.notes.calls[0], "Training Complete! 21");
  m.Step(2);  // the queued start event recolours the row
  // This pointer is used again after the training has finished, so the row's text object must stay
  // the same and only be recoloured.
  ui::Text* name = m.driver->Find("Main Menu Canvas/" + m.Row(Position::QB) + "/Name")->GetComponent<ui::Text>();
  EXPECT_EQ(name->color, training.trainingColor);

  // Finish now: the price in diamonds, the time left; a stale confirmation is checked again.
  ASSERT_TRUE(m.Click(m.Row(Position::QB)));
  // While the player trains, the same window offers Finish Now in place of Train, and the price is
  // in diamonds.
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Train"));
  ASSERT_TRUE(m.Shown(std::string(kTrain) + "Finish Now"));
  EXPECT_TRUE(m.Shown(std::string(kTrain) + "Time Remaining"));
  EXPECT_EQ(m.Text(std::string(kTrain) + "Time Remaining/Text"),
            BackEndLogin::FormatTimespan(WholeSeconds(training.timeRemainingSpan)));
  const int price = training.GetFinishNowCost(Position::QB);
  EXPECT_EQ(m.Text(std::string(kTrain) + "Price"), std::to_string(price));
  // Exactly the price is enough for the question to open.
  m.profile().currentDiamonds = price;
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Finish Now"));
  m.profile().currentDiamonds = price - 1;  // spent elsewhere while the question was open
  m.Yes();
  // The balance is checked a second time on the confirmation. With only the first check, the price
  // would be charged to a balance that no longer covers it.
  EXPECT_EQ(m.toasts.Last(), "Not Enough Diamonds! Buy more in the shop!");
  EXPECT_EQ(m.profile().currentDiamonds, price - 1);
  EXPECT_TRUE(training.IsPlayerInTraining(Position::QB));
  m.profile().currentDiamonds = price + 5;
  // The refusal left the train window open and the training running, so the button can be pressed
  // again.
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Finish Now"));
  m.Yes();
  EXPECT_EQ(m.profile().currentDiamonds, 5);
  EXPECT_FALSE(training.IsPlayerInTraining(Position::QB));
  EXPECT_EQ(m.player(Position::QB).lvl, level + 1);
  // Finishing early cancels the notice planned for the regular end. The id must match the one
  // scheduled above, or the player would still be told later.
  EXPECT_EQ(m.notes.calls.back(), "cancel 21");
  EXPECT_EQ(m.toasts.Last(), "Congrats! Your Quarterback finished training!");
  EXPECT_FALSE(m.Shown("Windows/Train Player"));
  m.Step(2);
  EXPECT_EQ(name->color, training.notTrainingColor);
  // The level text follows at the rows' next filling (the menu's next start).
  m.driver->Find("Main Menu Canvas/Windows/Roster/Panel")->GetComponent<PlayerInfoWindowManager>()->Init();
  // The call above fills the rows again by hand, which stands for the next start of the menu.
  EXPECT_EQ(m.Text(m.Row(Position::QB) + "/Level"), std::to_string(level + 1));
}

TEST(RosterWindows, SlotsFullTopLevelAndARowOutsideTheRoster) {
  RosterMenu m;
  TrainingManager& training = *TrainingManager::instance();
  // The test relies on a single slot: one training for RB is then enough to fill them all.
  ASSERT_EQ(training.numTrainingSlots, 1);
  m.profile().currentCredits = 10000;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(m.Click(m.Row(Position::RB)));
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Train"));
  m.Yes();
  ASSERT_TRUE(training.IsPlayerInTraining(Position::RB));
  // Every slot busy: only the notice shows.
  ASSERT_TRUE(m.Click(m.Row(Position::TE)));
  // TE is not training itself, so there is nothing to finish, and no free slot means nothing to
  // start.
  EXPECT_TRUE(m.Shown(std::string(kTrain) + "Slots Full"));
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Train"));
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Finish Now"));
  EXPECT_FALSE(m.Shown(std::string(kTrain) + "Time Remaining"));
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Close"));
  // At the top level the train button does not work.
  training.ClearTrainings();
  const auto* costs = m.db.Get<PlayerUpgradeCostDatabase>(kPlayerUpgradeCostsName);
  // Set before the row is clicked, because the window decides on opening whether the button works.
  m.player(Position::TE).lvl = costs->GetMaxUpgradeLevel();
  ASSERT_TRUE(m.Click(m.Row(Position::TE)));
  ASSERT_TRUE(m.Shown(std::string(kTrain) + "Train"));
  // Goes to the driver directly. The fixture's Click would record the refusal as a failure, and
  // here the refusal is what is expected.
  EXPECT_FALSE(m.driver->Click("Main Menu Canvas/" + std::string(kTrain) + "Train"));
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Close"));
  // A row whose record is gone from the roster: logged, the window stays closed.
  auto& roster = TeamManager::instance()->myTeam->playerDataArray;
  // Removes the record but leaves the row in place. Erasing moves later elements, so references
  // from player() taken earlier are no longer valid, and player(Position::KR) has nothing to
  // return.
  std::erase_if(roster, [](const PlayerData& pd) { return pd.p == Position::KR; });
  LogCapture log;
  ASSERT_TRUE(m.Click(m.Row(Position::KR)));
  EXPECT_FALSE(m.Shown("Windows/Train Player"));
  EXPECT_TRUE(log.Contains("KX: Index out of range in train player window: Kick Returner"));
}

// Two things go wrong between the question and the answer: first the slot is taken, then the
// credits are spent. Both times the confirmation must change neither the balance nor the player.
TEST(RosterWindows, CreditsAreTakenOnlyForATrainingThatStarted) {
  RosterMenu m;
  TrainingManager& training = *TrainingManager::instance();
  m.profile().currentCredits = 10000;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(m.Click(m.Row(Position::LT)));
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Train"));
  // While the question is open the one slot is taken elsewhere.
  ASSERT_TRUE(training.StartTrainingPlayer(m.player(Position::RT)));
  m.Yes();
  // The full 10000 remain, so a start that is refused costs nothing.
  EXPECT_EQ(m.profile().currentCredits, 10000);
  EXPECT_FALSE(training.IsPlayerInTraining(Position::LT));
  EXPECT_EQ(m.toasts.Last(), "This player cannot start training now.");
  // The window stays open; a confirmation that comes after the credits were spent is refused.
  ASSERT_TRUE(m.Shown("Windows/Train Player"));
  // Frees the slot again, so the next refusal can only come from the credits.
  training.ClearTrainings();
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Train"));
  m.profile().currentCredits = 0;
  // The question was asked with 10000 credits and is answered with none, so the balance has to be
  // read again at this moment.
  m.Yes();
  EXPECT_EQ(m.profile().currentCredits, 0);
  EXPECT_FALSE(training.IsPlayerInTraining(Position::LT));
  EXPECT_EQ(m.toasts.Last(), "Not Enough Credits! Buy more in the shop!");
}

TEST(RosterWindows, RenameAndSkinToneChangeTheTeamAtOnce) {
  RosterMenu m;
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Roster"));
  ASSERT_TRUE(m.Click(m.Row(Position::WR2)));
  // A copy of the old tone. A reference would change with the player and make the comparison below
  // useless.
  const SkinColor skin = m.player(Position::WR2).c;
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Switch Skin"));
  EXPECT_NE(m.player(Position::WR2).c, skin);
  EXPECT_EQ(m.Text(std::string(kTrain) + "Skin Color"), std::string(EnumName(m.player(Position::WR2).c)));
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Rename"));
  ASSERT_TRUE(m.Shown("Dialogs/Text Input Window"));
  EXPECT_EQ(m.Text("Dialogs/Text Input Window/Panel/Caption"), "Player Name");
  ASSERT_TRUE(m.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Speedy Joe")) << m.driver->error();
  ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Save"));
  EXPECT_EQ(m.player(Position::WR2).n, "Speedy Joe");
  EXPECT_EQ(m.Text(std::string(kTrain) + "Name"), "Speedy Joe");
  // The new name appears in the roster record, the open window and the row behind it without
  // anything being reopened.
  EXPECT_EQ(m.Text(m.Row(Position::WR2) + "/Name"), "Speedy Joe");
  // Closing the window saves the changed team into the record.
  ASSERT_TRUE(m.Click(std::string(kTrain) + "Close"));
  const auto& saved = GameSave::current->pDS;
  // Searched by position, so the check does not depend on the order of the saved list.
  auto wr2 = std::find_if(saved.begin(), saved.end(), [](const PlayerData& pd) { return pd.p == Position::WR2; });
  ASSERT_NE(wr2, saved.end());
  EXPECT_EQ(wr2->n, "Speedy Joe");
  EXPECT_NE(wr2->c, skin);
}

// Each whole minute left costs 2 diamonds and started minutes are dropped: 59:59 counts as 59
// minutes and costs 118, 30 seconds cost nothing. A rest that is already over costs 0, not a
// negative amount, and a span too long for the type stops at its largest value.
TEST(RosterWindows, RecoveryPriceTable) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  struct Case {
    TimeSpan left;
    int32_t diamonds;
  } cases[] = {{minutes(59) + seconds(59), 118},
               {seconds(30), 0},
               {minutes(15), 30},
               {-minutes(5), 0},
               {TimeSpan::max(), std::numeric_limits<int32_t>::max()}};
  for (const Case& c : cases) EXPECT_EQ(RecoveryWindowManager::DiamondCostFor(c.left), c.diamonds) << c.left.count();
}

// The numbers fit a clock at 10:00. A match at 9:58 plus 6 minutes of rest ends at 10:04, so 4
// minutes remain and cost 2 diamonds each, 8 in all. The test ends the rest with diamonds, then
// with juice, then by letting it run out.
TEST(RosterWindows, TheRecoveryGateAndItsWindow) {
  RosterMenu m;
  // Roster levels 24 x 1: a rest of 6 minutes after the online match at 9:58.
  for (PlayerData& pd : TeamManager::instance()->myTeam->playerDataArray) pd.lvl = 1;
  m.profile().lastPlayedGame = "7/14/2026 9:58:00 AM";
  ASSERT_TRUE(m.Click("Main Panel/Play"));
  // The online match must refuse the click during the rest, so the driver is called without the
  // fixture's failure report.
  EXPECT_FALSE(m.driver->Click("Main Menu Canvas/Windows/Play Choices/Panel/Online Match"));
  ASSERT_TRUE(m.Shown("Windows/Play Choices/Panel/Recovery Time"));
  EXPECT_EQ(m.Text("Windows/Play Choices/Panel/Recovery Time"), "Recovery Time Remaining: 4 mins ");
  ASSERT_TRUE(m.Click("Windows/Play Choices/Panel/Recovery Time/Recover"));
  ASSERT_TRUE(m.Shown("Windows/Recovery"));
  EXPECT_EQ(m.Text("Windows/Recovery/Panel/Time Remaining"), "4 mins ");
  EXPECT_EQ(m.Text("Windows/Recovery/Panel/Diamond Cost"), "8");
  // One short of the 8 needed, and no juice either, so both ways are refused and the window stays
  // open.
  m.profile().currentDiamonds = 7;
  m.profile().recoveryJuiceCount = 0;
  ASSERT_TRUE(m.Click("Windows/Recovery/Panel/Spend Diamonds"));
  EXPECT_EQ(m.toasts.Last(), "Not enough diamonds! Buy more in the shop, or use juice!");
  ASSERT_TRUE(m.Click("Windows/Recovery/Panel/Spend Juice"));
  EXPECT_EQ(m.toasts.Last(), "Not enough juice! Buy more in the shop, or spend diamonds instead!");
  EXPECT_TRUE(m.Shown("Windows/Recovery"));
  m.profile().currentDiamonds = 10;
  ASSERT_TRUE(m.Click("Windows/Recovery/Panel/Spend Diamonds"));
  // 10 less the price of 8.
  EXPECT_EQ(m.profile().currentDiamonds, 2);
  EXPECT_EQ(m.toasts.Last(), "Your team has recovered and is ready to play!");
  // Recovering clears the time of the last match to the earliest date, which puts the end of the
  // rest far in the past.
  EXPECT_EQ(m.profile().lastPlayedGame, DateTime::MinValue().ToString());
  EXPECT_FALSE(m.Shown("Windows/Recovery"));
  EXPECT_FALSE(m.Shown("Windows/Play Choices/Panel/Recovery Time"));
  EXPECT_TRUE(TeamManager::instance()->canPlay);
  // A juice ends the next rest.
  m.profile().lastPlayedGame = "7/14/2026 9:58:00 AM";
  m.profile().recoveryJuiceCount = 1;
  // The window with the play choices is already open, so the handler is called directly to make
  // the menu work out the gate again.
  m.menu->OnClickPlayButton();
  ASSERT_TRUE(m.Click("Windows/Play Choices/Panel/Recovery Time/Recover"));
  ASSERT_TRUE(m.Click("Windows/Recovery/Panel/Spend Juice"));
  EXPECT_EQ(m.profile().recoveryJuiceCount, 0);
  // The 2 diamonds left from before are untouched: juice pays for the rest alone.
  EXPECT_EQ(m.profile().currentDiamonds, 2);
  EXPECT_TRUE(TeamManager::instance()->canPlay);
  // Once the rest is over the gate opens by itself.
  m.profile().lastPlayedGame = "7/14/2026 9:50:00 AM";
  // A match at 9:50 with 6 minutes of rest is over at 9:56, before the clock's 10:00, so nothing
  // has to be paid.
  m.menu->OnClickPlayButton();
  EXPECT_FALSE(m.Shown("Windows/Play Choices/Panel/Recovery Time"));
}

}  // namespace
}  // namespace kx
