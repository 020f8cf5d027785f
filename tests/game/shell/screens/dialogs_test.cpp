// The shared dialogs: the text entry's vetting and limits, the confirmation's caller actions.
#include "game/shell/dialogs.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

// One loop drives the same dialog and team through every case, so the expected text carries over:
// the two refusals leave "Embertown", the third case writes "Lake 1ville" and the fourth replaces
// it. Each pass opens the dialog with the holder, types, saves and reads team.CitySchool.
TEST(Dialogs, TheTextEntryVetsTeamTextsBeforeWritingThem) {
  Menu m;
  TextInputWindowManager& dialog = *m.menu->textInputWindow;
  Team& team = *m.hub->GetPlayerTeam();
  // Taken from the loaded list, so the case holds whatever words the content ships. The list must
  // not be empty.
  const std::string bad = m.hub->censor->words.front();
  GameObject* holderObject = m.engine->CreateObject("City Holder");
  auto* holder = holderObject->AddComponent<TextValueHolder>();
  holder->inputWindowLabel = "City or school";
  holder->characterLimit = 12;
  holder->infoToChange = TeamInfoType::SchoolCity;
  m.Step();
  // The two bytes of the accented letter become a single "1", so replacement works per character
  // and not per byte. "Harbor Point City" has 17 characters and is cut to the holder's 12.
  struct Case {
    std::string typed;
    const char* toast;   // null: saved
    const char* stored;  // the team's text afterwards
  } cases[] = {
      {"", "Text entry cannot be blank!", "Embertown"},
      {bad, "Inappropriate words used. Please chose a better name.", "Embertown"},
      {"Lake \xC3\xA9ville", nullptr, "Lake 1ville"},  // outside the allowed set -> "1"
      {"Harbor Point City", nullptr, "Harbor Point"},  // the holder's limit
  };
  for (const Case& c : cases) {
    // Without this, the refusal of an earlier case would break the check that a saved case shows
    // no toast.
    m.toasts.shown.clear();
    dialog.SetTVH(holder);
    m.Step();
    EXPECT_EQ(m.Text("Dialogs/Text Input Window/Panel/Caption"), "City or school");
    ASSERT_TRUE(m.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", c.typed)) << m.driver->error();
    ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Save"));
    EXPECT_EQ(team.CitySchool, c.stored) << c.typed;
    if (c.toast) {
      EXPECT_EQ(m.toasts.Last(), c.toast);
      EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Dialogs/Text Input Window")) << "a refusal keeps it open";
      // The refusal left the dialog open, so it is closed here before the next case opens it
      // again.
      ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Cancel"));
    } else {
      EXPECT_TRUE(m.toasts.shown.empty()) << m.toasts.Last();
      EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Dialogs/Text Input Window"));
    }
    EXPECT_EQ(dialog.saveActionCount(), 0) << "every close drops the save actions";
  }
  // Limits: a conference opening sets 30, the friend opening keeps the last one.
  dialog.InitForCreateConference();
  // The order of these openings matters. The loop left the limit at 12, so 30 characters in the
  // friend dialog can only come from the conference opening before it.
  dialog.CloseWindow();
  dialog.InitForAddFriend();
  m.Step();
  ASSERT_TRUE(m.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", std::string(40, 'a')));
  EXPECT_EQ(dialog.inputField->text().size(), 30u);
  dialog.CloseWindow();
  // Joining without a conference manager closes without a request.
  dialog.InitForJoinConference();
  m.Step();
  ASSERT_TRUE(m.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Rivals"));
  ASSERT_TRUE(m.Click("Dialogs/Text Input Window/Panel/Save"));
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Dialogs/Text Input Window"));
}

// The three actions add 1, 10 and 100, so the sum tells which of them ran. It goes 1, 1, 101; a
// total of 111 would mean the cancelled action was kept and ran with the third.
TEST(Dialogs, TheConfirmationRunsTheCallersActionOnceAndForgetsIt) {
  Menu m;
  ConfirmationInputHandler& dialog = *m.menu->confirmationInputHandler;
  int confirmed = 0;
  dialog.Ask("Reset?", [&] { ++confirmed; });
  m.Step();
  EXPECT_EQ(m.Text("Dialogs/Confirmation Window/Panel/Info"), "Reset?");
  ASSERT_TRUE(m.Click("Dialogs/Confirmation Window/Panel/Confirm"));
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Dialogs/Confirmation Window"));
  dialog.Ask("Again?", [&] { confirmed += 10; });
  m.Step();
  ASSERT_TRUE(m.Click("Dialogs/Confirmation Window/Panel/Cancel"));
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(dialog.confirmActionCount(), 0);
  // Cancelling clears the question as well as the action, so nothing of one caller shows up in the
  // next one's dialog.
  EXPECT_EQ(m.Text("Dialogs/Confirmation Window/Panel/Info"), "");
  dialog.Ask("Third?", [&] { confirmed += 100; });
  m.Step();
  ASSERT_TRUE(m.Click("Dialogs/Confirmation Window/Panel/Confirm"));
  EXPECT_EQ(confirmed, 101) << "the cancelled action never runs";
}

}  // namespace
}  // namespace kx
