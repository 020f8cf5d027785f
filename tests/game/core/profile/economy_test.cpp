// Economy and progress operations of the profile, within their limits.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "profile_world.h"

namespace kx::test {
namespace {

// Toasts are compared by their full text, so the double space and the punctuation are part of the
// check.
constexpr const char* kBankFull = "Credit Bank is Full!  Spend your credits to continue earning more!";
constexpr const char* kJuiceFull = "Recovery Juice Storage full, extra juice is converted to credits!";

// Each test gets a new ProfileWorld, so balances and owned items never carry over from one test to
// another.
class Economy : public ::testing::Test {
 protected:
  ProfileWorld w;
  // Bound to the world's current profile, so w must stay declared before it. Tests set fields
  // directly and then call the operation under test.
  PlayerProfile& p = *w.current;
};

// The limit of 2000000 is compared with the balance before the change, not with the result. A
// balance just below it can therefore overshoot by the whole amount, and the next earning is the
// one refused.
TEST_F(Economy, CreditBankThresholdIsNotAClamp) {
  struct Case {
    int32_t before, change;
    bool menuOpen;
    int32_t after;
    size_t toasts;
  };
  // The last row subtracts almost the full int32 range: 2147483000 - 2147483647 = -647. Spending
  // has no floor, so the balance may go negative. The row with a closed menu is refused like the
  // others, only silently.
  const Case cases[] = {
      {1999999, 5000, true, 2004999, 0},    // applied whole while below the threshold
      {2004999, 10, true, 2004999, 1},      // refused above it, red toast
      {2004999, -10000, true, 1994999, 0},  // spending always applies
      {1994999, 10, true, 1995009, 0},      // earning works again
      {2000000, 1, true, 2000000, 1},       // the threshold itself is full
      {2000000, 0, true, 2000000, 1},       // zero counts as earning
      {2000000, -1, true, 1999999, 0},          {2000000, 50, false, 2000000, 0},  // no toast without the main menu
      {2147483000, -2147483647, true, -647, 0},
  };
  for (const Case& c : cases) {
    // Toasts pile up in the fake, so each row starts with an empty list to make its count its own.
    w.toasts.shown.clear();
    w.SetMainMenuOpen(c.menuOpen);
    p.currentCredits = c.before;
    p.IncrementCredits(c.change);
    EXPECT_EQ(p.currentCredits, c.after) << c.before << " + " << c.change;
    ASSERT_EQ(w.toasts.shown.size(), c.toasts) << c.before << " + " << c.change;
    if (c.toasts) {
      EXPECT_EQ(w.toasts.shown[0].text, kBankFull);
      EXPECT_EQ(w.toasts.shown[0].r, 1.0f);
      EXPECT_EQ(w.toasts.shown[0].g, 0.0f);
    }
  }
}

// The league is worked out again from the new total on each change, so it moves in both
// directions: 4999 + 1 reaches Legends and 5000 - 1 drops back to All_Pro. Losses stop at 0, as in
// 10 - 15.
TEST_F(Economy, TrophiesFloorAtZeroAndSetTheLeague) {
  const std::tuple<int32_t, int32_t, int32_t, League> cases[] = {
      {10, -15, 0, League::Biddy},
      {790, 10, 800, League::Varsity},
      {4999, 1, 5000, League::Legends},
      {5000, -1, 4999, League::All_Pro},
  };
  for (auto [before, change, after, league] : cases) {
    p.currentTrophies = before;
    p.IncrementTrophies(change);
    EXPECT_EQ(p.currentTrophies, after);
    EXPECT_EQ(p.currentLeague, league);
  }
}

TEST_F(Economy, JuiceOverTheCapBecomesCreditsWithAToastEach) {
  p.recoveryJuiceCount = 9;
  p.currentCredits = 0;
  // From 9 with a cap of 10, one of the three units fits. The other two become 25 credits each, 50
  // together, and each shows its own toast.
  p.IncrementRecoveryJuiceCount(3);
  EXPECT_EQ(p.recoveryJuiceCount, 10);
  EXPECT_EQ(p.currentCredits, 50);
  EXPECT_EQ(w.toasts.Count(kJuiceFull), 2u);  // shown even without the main menu
  EXPECT_FLOAT_EQ(w.toasts.shown[0].g, 0.92156863f);

  // With the bank full the conversion is refused by the credit rule.
  w.toasts.shown.clear();
  p.currentCredits = 2000000;
  p.IncrementRecoveryJuiceCount(1);
  EXPECT_EQ(p.currentCredits, 2000000);
  // The juice toast appears although no credits are paid, so the extra unit is simply lost while
  // the bank is full.
  EXPECT_EQ(w.toasts.Count(kJuiceFull), 1u);

  p.recoveryJuiceCount = 2;
  // 2 - 5 gives -3: juice has no floor at zero, unlike trophies.
  p.IncrementRecoveryJuiceCount(-5);  // spending is subtracted whole
  EXPECT_EQ(p.recoveryJuiceCount, -3);
}

TEST_F(Economy, TrainingSlotsStopAtTheCap) {
  p.trainingSlots = 4;
  p.IncrementTrainingSlotCount();
  EXPECT_EQ(p.trainingSlots, 5);
  p.IncrementTrainingSlotCount();
  EXPECT_EQ(p.trainingSlots, 5);
}

// The bonus is paid once, on reaching the fifth win, and not again on the sixth. The three amounts
// checked fit 50 times the league number plus one: Biddy 0 gives 50, Varsity 4 gives 250 and
// Legends 11 gives 600.
TEST_F(Economy, FifthWinOfTheDayPaysTheLeagueBonus) {
  p.currentLeague = League::Varsity;
  EXPECT_EQ(p.GetDailyWinBonusVal(), 250);
  p.currentCredits = 0;
  std::vector<int32_t> credits;
  for (int win = 1; win <= 6; ++win) {
    p.IncrementDailyWins(WinGameEvent());
    // Records the balance after each win, so the list shows which win paid and not just the final
    // sum.
    credits.push_back(p.currentCredits);
  }
  EXPECT_EQ(credits, (std::vector<int32_t>{0, 0, 0, 0, 250, 250}));
  p.currentLeague = League::Biddy;
  EXPECT_EQ(p.GetDailyWinBonusVal(), 50);
  p.currentLeague = League::Legends;
  EXPECT_EQ(p.GetDailyWinBonusVal(), 600);
}

TEST_F(Economy, ExperienceRisesOneLevelPerCallAndStopsAtTheTop) {
  p.currentLevel = 0;
  p.experiencePoints = 0;
  p.baseLevelExperience = 0;
  p.nextLevelExperience = 60;
  // The menu has to be open for the refresh of the experience bar to be recorded in the fake's
  // calls.
  w.SetMainMenuOpen(true);
  p.AddExperience(130);  // passes the starts of levels 1 (60) and 2 (126)
  EXPECT_EQ(p.currentLevel, 1);
  EXPECT_EQ(p.baseLevelExperience, 60);
  EXPECT_EQ(p.nextLevelExperience, 126);
  EXPECT_EQ(w.menu.calls.back(), "SetUpExperienceBar");
  // Adding nothing still compares the stored total of 130 with the next start of 126, which lifts
  // the level to 2.
  p.AddExperience(0);  // the next call catches up one more level
  EXPECT_EQ(p.currentLevel, 2);

  p.currentLevel = 99;
  p.experiencePoints = 11512000;
  p.baseLevelExperience = w.levels->GetXPforLevel(99);
  p.nextLevelExperience = w.levels->GetXPforLevel(100);
  p.AddExperience(5000);
  EXPECT_EQ(p.currentLevel, 100);
  // Zero here means that no next level exists. Taken as an ordinary threshold it would be passed
  // by any total, and the calls below would push the level beyond 100.
  EXPECT_EQ(p.nextLevelExperience, 0);  // nothing starts above the top level
  for (int i = 0; i < 3; ++i) p.AddExperience(10);
  EXPECT_EQ(p.currentLevel, 100);
  // Experience keeps adding up at the top level: 11512000 + 5000 + 3 * 10 = 11517030.
  EXPECT_EQ(p.experiencePoints, 11517030);
}

TEST_F(Economy, MatchRecordsKeepTheBestAndCountersAdd) {
  p.longestFiedlGoal = 40;
  p.mostPassingYardsInGame = 300;
  p.fieldGoalsMade = 2;
  p.fieldGoalsAttempted = 3;
  GameStatsContainer gsc;
  gsc.longFG = 35;
  gsc.passingYards = 320;
  gsc.rushingYards = 80;
  gsc.pointsFor = 21;
  gsc.fgMade = 1;
  gsc.fgAttempt = 2;
  // Records change only when beaten: 35 leaves the 40 alone while 320 replaces 300. Field goals
  // are running sums instead, 2 + 1 and 3 + 2.
  p.HandleFinalGameStats(gsc);
  EXPECT_EQ(p.longestFiedlGoal, 40);
  EXPECT_EQ(p.mostPassingYardsInGame, 320);
  EXPECT_EQ(p.mostRushingYardsInGame, 80);
  EXPECT_EQ(p.mostPointsInAGame, 21);
  EXPECT_EQ(p.fieldGoalsMade, 3);
  EXPECT_EQ(p.fieldGoalsAttempted, 5);
}

TEST_F(Economy, JerseyBundleGrantsNewSetsAndConvertsOwnedOnes) {
  w.SetMainMenuOpen(true);
  p.allOwnedJerseySets = {w.Get<JerseySet>("js_red")};
  p.allOwnedJerseySetBundles = {"j0"};
  p.currentDiamonds = 0;
  p.AddNewJerseySetBundle("j_pack");  // red (owned), blue, unknown (skipped), green
  std::vector<std::string> owned;
  for (JerseySet* s : p.allOwnedJerseySets) owned.push_back(s->name());
  EXPECT_EQ(owned, (std::vector<std::string>{"js_red", "js_blue", "js_green"}));
  // One of the pack's sets, js_red, was already owned and pays 50. js_missing is not in the
  // registry and counts neither as granted nor as converted.
  EXPECT_EQ(p.currentDiamonds, 50);
  EXPECT_EQ(w.effects.diamondEffects, 1);
  EXPECT_EQ(w.toasts.Count("Converted jersey set to 50 Diamonds since you already own it!"), 1u);
  // Only newly granted sets get a button in the open menu.
  EXPECT_EQ(w.menu.jerseyButtons, (std::vector<std::string>{"js_blue", "js_green"}));
  EXPECT_EQ(p.allOwnedJerseySetBundles, (std::vector<std::string>{"j0", "j_pack"}));

  // The same bundle again: every set converts, and the name is appended again.
  p.AddNewJerseySetBundle("j_pack");
  // All three known sets are owned by now, so 3 * 50 = 150 is added to the earlier 50.
  EXPECT_EQ(p.currentDiamonds, 200);
  EXPECT_EQ(p.allOwnedJerseySetBundles, (std::vector<std::string>{"j0", "j_pack", "j_pack"}));
  // Ownership is looked up by bundle name, not by the sets inside, and the match is
  // case-sensitive.
  EXPECT_TRUE(p.CheckIfOwnedJerseySet("j_pack"));
  EXPECT_FALSE(p.CheckIfOwnedJerseySet("J_PACK"));

  // A name that loads no bundle grants nothing but is still listed.
  p.AddNewJerseySetBundle("no_such_bundle");
  EXPECT_EQ(p.allOwnedJerseySets.size(), 3u);
  EXPECT_EQ(p.allOwnedJerseySetBundles.back(), "no_such_bundle");
}

TEST_F(Economy, LogoBundleConvertsOwnedLogosWithoutToastWhenMenuClosed) {
  p.allOwnedLogos = {w.Get<SpriteAsset>("logo_red")};
  p.currentDiamonds = 5;
  p.AddNewLogoBundle("l_pack");
  ASSERT_EQ(p.allOwnedLogos.size(), 2u);
  EXPECT_EQ(p.allOwnedLogos[1]->name(), "logo_blue");
  EXPECT_EQ(p.currentDiamonds, 55);
  // The menu is closed by default in a new world, so the conversion still pays 5 + 50 = 55 but
  // stays silent.
  EXPECT_TRUE(w.toasts.shown.empty());
  EXPECT_TRUE(p.CheckIfOwnedLogo("l_pack"));
}

// For consumables, already purchased means there is no room for more: credits at 2000000 and juice
// at 10 are full, while 4 of 5 training slots leaves room. Jersey sets and logos are looked up in
// the bundle lists. Playbook has no rule, so it logs a line and returns false.
TEST_F(Economy, ShopOwnershipTest) {
  p.currentCredits = 2000000;
  p.recoveryJuiceCount = 10;
  p.trainingSlots = 4;
  p.allOwnedJerseySetBundles = {"j0"};
  p.allOwnedLogoBundles = {"l0"};
  EXPECT_TRUE(p.CheckIfAlreadyPurchasedShopItem("", RewardType::Credits));
  EXPECT_FALSE(p.CheckIfAlreadyPurchasedShopItem("", RewardType::Diamonds));
  EXPECT_TRUE(p.CheckIfAlreadyPurchasedShopItem("j0", RewardType::JerseySet));
  EXPECT_FALSE(p.CheckIfAlreadyPurchasedShopItem("j_pack", RewardType::JerseySet));
  EXPECT_TRUE(p.CheckIfAlreadyPurchasedShopItem("l0", RewardType::Logo));
  EXPECT_TRUE(p.CheckIfAlreadyPurchasedShopItem("", RewardType::RecoveryJuice));
  EXPECT_FALSE(p.CheckIfAlreadyPurchasedShopItem("", RewardType::TrainingSpace));
  LogCapture logs;
  EXPECT_FALSE(p.CheckIfAlreadyPurchasedShopItem("", RewardType::Playbook));
  EXPECT_TRUE(logs.Contains("Item type not found."));
}

TEST_F(Economy, QuestListsMoveFromCompletedToFinished) {
  p.AddCompletedAchievement("a1");
  p.AddCompletedAchievement("a1");
  p.AddCompletedAchievement("a2");
  p.AddFinishedAchievement("a1");
  p.AddFinishedAchievement("never_completed");
  // a1 was added twice, yet finishing it once leaves no copy in the completed list.
  EXPECT_EQ(p.completedAchievements, (std::vector<std::string>{"a2"}));
  // Finishing does not require an earlier completion: an unknown name is still listed as finished.
  EXPECT_EQ(p.finishedAchievements, (std::vector<std::string>{"a1", "never_completed"}));
  p.AddCompletedSeasonalReward("r1");
  p.AddFinishedSeasonReward("r1");
  p.AddFinishedSeasonReward("r1");
  EXPECT_TRUE(p.completedSeasonRewards.empty());
  EXPECT_EQ(p.finishedSeasonRewards, (std::vector<std::string>{"r1"}));
  p.SetDailyChallengeCompletionTime(2, "7/14/2026 9:00:00 AM");
  EXPECT_EQ(p.GetDailyChallengeCompletionTime(2), "7/14/2026 9:00:00 AM");
  // A slot that was never set reads as an empty string.
  EXPECT_EQ(p.GetDailyChallengeCompletionTime(3), "");
}

}  // namespace
}  // namespace kx::test
