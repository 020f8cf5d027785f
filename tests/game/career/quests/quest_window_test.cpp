// The quest window's goal rows, skips and claim, and the fast pass of a reward-track tier.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/career/quest_window.h"
#include "quest_world.h"

namespace kx::test {
namespace {

// Builds the quest window and its fast pass window by hand, with the main menu open and a new
// account signed in. No quest is shown until a test calls Initialize on the window.
struct WindowBench {
  QuestWorld q;
  QuestWindow* window = nullptr;
  FastPassWindowManager* fast = nullptr;

  WindowBench() {
    q.SignInNew();
    q.w.SetMainMenuOpen(true);
    Engine& e = *q.w.engine;
    GameObject* w = e.CreateObject("Quest Window");
    window = w->AddComponent<QuestWindow>();
    window->goalsContent = e.CreateObject("Goals", w);
    window->claimRewardsBtn = e.CreateObject("Claim", w)->AddComponent<ui::Button>();
    window->fastPassBtn = e.CreateObject("Fast Pass", w)->AddComponent<ui::Button>();
    window->rewardXPText = e.CreateObject("XP", w)->AddComponent<ui::Text>();
    window->rewardCurrencyText = e.CreateObject("Amount", w)->AddComponent<ui::Text>();
    // Fills one goal row. The helpers below find these children by name, so a renamed child breaks
    // them. SkipCost sits under Skip, which hides the price together with its button, and Done
    // starts hidden.
    window->goalRowTemplate = {"Goal Row", [](GameObject& row) {
                                 Engine& en = row.engine();
                                 en.CreateObject("Text", &row)->AddComponent<ui::Text>();
                                 en.CreateObject("Count", &row)->AddComponent<ui::Text>();
                                 GameObject* skip = en.CreateObject("Skip", &row);
                                 skip->AddComponent<ui::Button>();
                                 en.CreateObject("SkipCost", skip)->AddComponent<ui::Text>();
                                 en.CreateObject("Done", &row)->SetActive(false);
                               }};
    GameObject* f = e.CreateObject("Fast Pass Window", w);
    fast = f->AddComponent<FastPassWindowManager>();
    fast->valueTxt = e.CreateObject("Value", f)->AddComponent<ui::Text>();
    fast->buyBtn = e.CreateObject("Buy", f)->AddComponent<ui::Button>();
    window->fpwm = fast;
  }
  // at() throws for a row that does not exist instead of reading past the end.
  GameObject* Row(size_t i) const { return window->rows().at(i).Get(); }
  bool Shown(size_t row, const char* child) const { return ui::FindChild(Row(row), child)->activeSelf(); }
  std::string TextOf(size_t row, const char* child) const { return ui::FindChild<ui::Text>(Row(row), child)->text; }
  bool ClaimShown() const { return window->claimRewardsBtn->gameObject()->activeSelf(); }
};

// One win brings the first goal of m_two to 1 of 2. The second goal is skippable for 50 diamonds,
// so the two rows show both forms side by side.
TEST(QuestWindow, RowsShowEachGoalsProgressSkipAndDoneMark) {
  WindowBench b;
  b.q.Trigger(WinGameEvent());
  b.window->Initialize(b.q.quest("m_two"), nullptr);
  ASSERT_EQ(b.window->rows().size(), 2u);
  EXPECT_EQ(b.TextOf(0, "Text"), "Win 2 games.");
  EXPECT_EQ(b.TextOf(0, "Count"), "1/2");
  EXPECT_FALSE(b.Shown(0, "Skip")) << "not skippable";
  EXPECT_EQ(b.TextOf(1, "SkipCost"), "50");
  EXPECT_TRUE(b.Shown(1, "Skip"));
  EXPECT_FALSE(b.Shown(1, "Done"));
  EXPECT_FALSE(b.ClaimShown()) << "a monthly quest is paid with its completion, never claimed";
  EXPECT_EQ(b.window->rewardCurrencyText->text, "100");
  EXPECT_EQ(b.window->rewardXPText->text, "25");

  // One diamond below the price: the skip is refused with a toast and the row keeps its button and
  // count. Exactly 50 is enough and leaves 0.
  b.q.profile().currentDiamonds = 49;
  ui::FindChild<ui::Button>(b.Row(1), "Skip")->onClick.Invoke();
  EXPECT_EQ(b.q.w.toasts.Count("Not Enough Diamonds! Buy more in the shop!"), 1u);
  EXPECT_TRUE(b.Shown(1, "Skip") && b.Shown(1, "Count"));
  b.q.profile().currentDiamonds = 50;
  ui::FindChild<ui::Button>(b.Row(1), "Skip")->onClick.Invoke();
  EXPECT_TRUE(b.Shown(1, "Done"));
  EXPECT_FALSE(b.Shown(1, "Skip") || b.Shown(1, "Count"));
  EXPECT_EQ(b.q.profile().currentDiamonds, 0);

  b.window->CloseWindow();
  // The row objects are checked after a frame has run, by which time they must be gone from
  // goalsContent as well as from rows().
  b.q.w.engine->RunFrame();
  EXPECT_TRUE(b.window->rows().empty());
  EXPECT_EQ(b.window->goalsContent->transform().childCount(), 0u);
}

// One win completes a_win, whose reward r_diamonds pays 30. The second click and the direct call
// to the handler must leave the balance at that one payment.
TEST(QuestWindow, ACompletedAchievementIsClaimedOnce) {
  WindowBench b;
  b.q.Trigger(WinGameEvent());
  b.window->Initialize(b.q.quest("a_win"), nullptr);
  ASSERT_TRUE(b.ClaimShown());
  EXPECT_TRUE(b.Shown(0, "Done"));
  const int32_t diamonds = b.q.profile().currentDiamonds;
  ui::Button* claim = b.window->claimRewardsBtn.Get();
  claim->onClick.Invoke();
  claim->onClick.Invoke();
  EXPECT_EQ(b.q.profile().currentDiamonds, diamonds + 30);
  EXPECT_FALSE(b.ClaimShown());
  // Calls the handler itself, so the result does not depend on the button being hidden.
  b.window->OnClickClaimRewardsButton();  // a replayed claim
  EXPECT_EQ(b.q.profile().currentDiamonds, diamonds + 30);
  EXPECT_TRUE(std::count(b.q.profile().finishedAchievements.begin(), b.q.profile().finishedAchievements.end(), "a_win"));
  b.window->CloseWindow();
  // Opening the window again rebuilds it from the quest, and a claimed quest must not bring the
  // button back.
  b.window->Initialize(b.q.quest("a_win"), nullptr);
  EXPECT_FALSE(b.ClaimShown());
}

// The price follows the missing experience: 1500 - 1200 = 300 points cost 600 diamonds, which is 2
// for each point.
TEST(QuestWindow, TheFastPassSellsTheMissingSeasonExperience) {
  WindowBench b;
  b.q.profile().SetCurrentMonthlyChallengeExperience(1200);
  b.window->Initialize(b.q.quest("f_1500"), nullptr);
  EXPECT_TRUE(b.window->fastPassBtn->gameObject()->activeSelf());
  b.window->OpenFPW();
  EXPECT_EQ(b.fast->cost, 600);
  EXPECT_EQ(b.fast->valueTxt->text, "600");

  // One diamond short: the purchase is refused as a whole, so neither the experience nor the
  // balance moves.
  b.q.profile().currentDiamonds = 599;
  b.fast->buyBtn->onClick.Invoke();
  EXPECT_EQ(b.q.w.toasts.Count("Not enough Diamonds! Buy more in the shop!"), 1u);
  EXPECT_EQ(b.q.profile().monthlyChallengeExperiencePoints, 1200);
  EXPECT_EQ(b.q.profile().currentDiamonds, 599);

  b.q.profile().currentDiamonds = 600;
  b.fast->buyBtn->onClick.Invoke();
  EXPECT_EQ(b.q.profile().monthlyChallengeExperiencePoints, 1500);
  EXPECT_EQ(b.q.profile().currentDiamonds, 0);
  EXPECT_FALSE(b.fast->gameObject()->activeSelf());
  // Delivers what the purchase queued, so that the tiers have seen the new experience before they
  // are checked.
  b.q.Drain();
  EXPECT_TRUE(b.q.quest("f_1500")->Completed);
  EXPECT_TRUE(b.q.quest("f_1000")->Completed) << "every lower tier completes too";
  EXPECT_FALSE(b.q.quest("f_1500")->rewardsClaimed) << "waiting for its claim";
}

// The experience lies 100 points above the threshold of 1500, so the missing amount is -100 and
// the price is not positive. Carrying out such a sale would set the experience back to 1500 and
// turn the charge into a payment, hence the refusal.
TEST(QuestWindow, AFastPassWithoutAPositivePriceIsRefused) {
  WindowBench b;
  b.q.profile().monthlyChallengeExperiencePoints = 1600;  // past the threshold, the tier not yet told
  b.q.profile().currentDiamonds = 10;
  // Created before Buy, so that the refusal is captured when it is logged.
  LogCapture log;
  b.fast->Init(b.q.quest("f_1500"));
  EXPECT_LE(b.fast->cost, 0);
  b.fast->Buy();
  EXPECT_TRUE(log.Contains("fast pass for \"f_1500\" refused"));
  EXPECT_EQ(b.q.profile().monthlyChallengeExperiencePoints, 1600) << "the experience is never lowered";
  EXPECT_EQ(b.q.profile().currentDiamonds, 10) << "and nothing is charged or paid";
}

}  // namespace
}  // namespace kx::test
