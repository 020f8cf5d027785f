// Quest completion and finishing, the profile's quest lists, saving and restoring progress
// with the record, daily challenges by the day of the month, the reward tracks and the
// month's ultimate reward.
#include <algorithm>

#include <gtest/gtest.h>

#include "quest_world.h"

namespace kx::test {
namespace {

// Exact, case-sensitive match. It does not tell one entry from several.
bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Two wins and three touchdowns meet both goals of m_two, whose reward pays 100 credits with no
// claim. The first of the wins also completes a_win, which leaves the diamonds untouched until
// GiveRewards is called.
TEST(Quests, AMonthlyQuestIsPaidAtCompletionAndAnAchievementWaitsForItsClaim) {
  QuestWorld q;
  q.SignInNew();
  const int32_t credits = q.profile().currentCredits, diamonds = q.profile().currentDiamonds;
  for (int i = 0; i < 2; ++i) q.Trigger(WinGameEvent());
  for (int i = 0; i < 3; ++i) q.Trigger(TouchdownScoredEvent());
  Quest* monthly = q.quest("m_two");
  EXPECT_TRUE(monthly->Completed && monthly->rewardsClaimed);
  EXPECT_TRUE(Has(q.profile().completedSeasonChallenges, "m_two"));
  EXPECT_EQ(q.profile().currentCredits, credits + 100);

  Quest* ach = q.quest("a_win");
  EXPECT_TRUE(ach->Completed);
  EXPECT_FALSE(ach->rewardsClaimed);
  EXPECT_TRUE(Has(q.profile().completedAchievements, "a_win"));
  EXPECT_EQ(q.profile().currentDiamonds, diamonds);
  // The claim pays 30 diamonds and moves the name from the completed list to the finished one. The
  // second call finds the quest claimed and changes nothing.
  ach->GiveRewards();
  ach->GiveRewards();  // pressed again: paid once
  EXPECT_EQ(q.profile().currentDiamonds, diamonds + 30);
  EXPECT_FALSE(Has(q.profile().completedAchievements, "a_win"));
  EXPECT_TRUE(Has(q.profile().finishedAchievements, "a_win"));
}

// GiveRewards checks completion itself, so a call on an open quest neither pays nor marks it as
// claimed.
TEST(Quests, AnOpenQuestIsNeverPaid) {
  QuestWorld q;
  q.SignInNew();
  const int32_t diamonds = q.profile().currentDiamonds;
  q.quest("a_win")->GiveRewards();
  EXPECT_EQ(q.profile().currentDiamonds, diamonds);
  EXPECT_FALSE(q.quest("a_win")->rewardsClaimed);
}

// No save is called here, unlike in the tests that use SaveWithMenu: the device file must already
// hold both completions by the time the first world is gone.
TEST(Quests, ProgressIsSavedWithTheRecordAndRestoredAfterARestart) {
  TempDir folder;
  {
    QuestWorld q(folder.path());
    q.SignInNew();
    for (int i = 0; i < 2; ++i) q.Trigger(WinGameEvent());          // a_win completes, m_two's wins too
    for (int i = 0; i < 3; ++i) q.Trigger(TouchdownScoredEvent());  // m_two completes and is paid
  }
  {
    QuestWorld q(folder.path());
    q.SignInFromDevice();
    EXPECT_TRUE(q.quest("m_two")->rewardsClaimed) << "a completed monthly quest is restored as finished";
    EXPECT_TRUE(q.quest("a_win")->Completed);
    EXPECT_FALSE(q.quest("a_win")->rewardsClaimed) << "an unclaimed achievement waits for its claim";
  }
}

// Follows one open quest through a save: its goals stand at 2 of 2 and 1 of 3, are written by
// position, and come back to the same places in the second world.
TEST(Quests, AnOpenTwoGoalQuestSavesItsAmountsByPosition) {
  TempDir folder;
  {
    QuestWorld q(folder.path());
    q.SignInNew();
    q.goal("m_two", 0)->LoadProgressNew(2);  // done: but the quest needs its second goal too
    q.Trigger(TouchdownScoredEvent());
    q.SaveWithMenu();
    const GameSave& record = *GameSave::current;
    // The entry is found by quest name in n. Each pair in qgd is a goal's position and its amount,
    // so {0, 2} and {1, 1} are two wins and one touchdown.
    auto it = std::find_if(record.qD.begin(), record.qD.end(), [](const QuestData& d) { return d.n == "m_two"; });
    ASSERT_NE(it, record.qD.end());
    EXPECT_EQ(it->qgd, (std::vector<QuestGoalData>{{0, 2}, {1, 1}}));
  }
  QuestWorld q(folder.path());
  q.SignInFromDevice();
  EXPECT_TRUE(q.goal("m_two", 0)->completed);
  EXPECT_EQ(q.goal("m_two", 1)->CurrentAmount, 1);
  // The restored 1 plus these two touchdowns makes the required 3, and the first goal is already
  // done, so the quest completes.
  q.Trigger(TouchdownScoredEvent());
  q.Trigger(TouchdownScoredEvent());
  EXPECT_TRUE(q.quest("m_two")->Completed) << "restored goals keep counting";
}

TEST(Quests, SavedProgressLongerThanTheGoalsIsCutToThem) {
  QuestWorld q;
  q.SignInNew();
  // a_game has two goals but four saved pairs, so the pairs for positions 2 and 3 must be dropped
  // and not written past the goals. The first two amounts, 50 of 200 and 1 of 2, leave the quest
  // open.
  GameSave::current->qD = {{"a_game", {{0, 50}, {1, 1}, {2, 9}, {3, 9}}}, {"a_win", {}}};
  // Run again by hand, because sign-in has already restored from the record before qD was
  // replaced.
  q.manager(QuestType::Achievement)->OnPlayerProfileLoaded();
  EXPECT_EQ(q.goal("a_game", 0)->CurrentAmount, 50);
  EXPECT_EQ(q.goal("a_game", 1)->CurrentAmount, 1);
  EXPECT_FALSE(q.quest("a_win")->Completed) << "an empty entry restores nothing";
}

TEST(Quests, ASkippedGoalIsPaidForAndSurvivesARestart) {
  TempDir folder;
  {
    QuestWorld q(folder.path());
    q.SignInNew();
    QuestGoal* skip = q.goal("m_two", 1);
    // One below the skip cost of 50. The refusal shows the toast and leaves both the goal and the
    // balance as they were.
    q.profile().currentDiamonds = 49;
    EXPECT_FALSE(skip->Skip());
    EXPECT_EQ(q.w.toasts.Count("Not Enough Diamonds! Buy more in the shop!"), 1u);
    EXPECT_FALSE(skip->completed);
    EXPECT_EQ(q.profile().currentDiamonds, 49);
    q.profile().currentDiamonds = 50;
    EXPECT_TRUE(skip->Skip());
    EXPECT_TRUE(skip->completed);
    // A skip fills the amount up to the requirement, here 3, so the saved amount alone is enough
    // to restore the goal as completed.
    EXPECT_EQ(skip->CurrentAmount, skip->requiredAmount);
    EXPECT_EQ(q.profile().currentDiamonds, 0);
    EXPECT_FALSE(skip->Skip()) << "a completed goal is not sold again";
    q.SaveWithMenu();
  }
  QuestWorld q(folder.path());
  q.SignInFromDevice();
  EXPECT_TRUE(q.goal("m_two", 1)->completed);
  EXPECT_EQ(q.profile().currentDiamonds, 0);
}

// Only the day of the month is compared, and the current day is the 14th. A text from 14 June
// therefore still counts as finished, while one from 13 July does not and is cleared. Unreadable
// text is cleared too, but the minimum date of a new record is left as it stands.
TEST(Quests, DailyChallengesCountForTheDayOfTheMonthOfTheirCompletion) {
  struct Case {
    const char* name;
    std::string stored;  // slot 0's completion text
    bool finished;
    std::string slotAfter;
  } cases[] = {
      {"same day", "7/14/2026 12:05:00 AM", true, "7/14/2026 12:05:00 AM"},
      {"same day of another month", "6/14/2026 11:59:00 PM", true, "6/14/2026 11:59:00 PM"},
      {"the day before", "7/13/2026 11:59:00 PM", false, ""},
      {"new record", "1/1/0001 12:00:00 AM", false, "1/1/0001 12:00:00 AM"},
      {"unreadable", "yesterday", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestWorld q;
    q.SignInNew();
    // Resets the quest, so that what it shows afterwards comes from the text put in slot 0 and the
    // load repeated below. d_zero has indexID 0 and so uses that slot.
    q.quest("d_zero")->Initialize();
    q.profile().dailyChallengeCompletionTimes[0] = c.stored;
    q.manager(QuestType::DailyChallenge)->OnPlayerProfileLoaded();
    EXPECT_EQ(q.quest("d_zero")->rewardsClaimed, c.finished);
    EXPECT_EQ(q.profile().dailyChallengeCompletionTimes[0], c.slotAfter);
  }
}

// Two first downs complete both daily quests, since d_one needs two. Each pays 100 credits without
// a claim, which makes the 200 below, and each writes the device time into its own slot.
TEST(Quests, ADailyQuestRecordsItsSlotAndIsPaidAtOnce) {
  QuestWorld q;
  q.SignInNew();
  const int32_t credits = q.profile().currentCredits;
  q.Trigger(FirstDownEvent());
  q.Trigger(FirstDownEvent());
  EXPECT_TRUE(q.quest("d_zero")->rewardsClaimed && q.quest("d_one")->rewardsClaimed);
  EXPECT_EQ(q.profile().dailyChallengeCompletionTimes[0], q.w.localNow.ToString());
  EXPECT_EQ(q.profile().dailyChallengeCompletionTimes[1], q.w.localNow.ToString());
  EXPECT_EQ(q.profile().currentCredits, credits + 200);
  // A slot index outside the three slots uses slot 0 instead of writing past them.
  q.goal("d_one")->indexID = 7;
  EXPECT_EQ(DailySlotOf(*q.quest("d_one")), 0);
  q.goal("d_one")->indexID = -1;
  EXPECT_EQ(DailySlotOf(*q.quest("d_one")), 0);
}

// The tiers compare the total experience with their threshold. 990 is enough for g_500 but not for
// f_1000, and another 20 makes 1010, which is.
TEST(Quests, TiersFollowSeasonPassExperienceAndWaitForTheirClaim) {
  TempDir folder;
  {
    QuestWorld q(folder.path());
    q.SignInNew();
    q.profile().AddSeasonExperience(990);
    // Triggered directly, so that the goals look at the new experience now and not when the bus
    // queue is next processed.
    q.Trigger(EarnedSeasonalXPEvent());
    EXPECT_FALSE(q.quest("f_1000")->Completed);
    q.profile().AddSeasonExperience(20);
    q.Trigger(EarnedSeasonalXPEvent());
    EXPECT_TRUE(q.quest("f_1000")->Completed);
    EXPECT_FALSE(q.quest("f_1000")->rewardsClaimed);
    EXPECT_TRUE(q.quest("g_500")->Completed);
    EXPECT_TRUE(Has(q.profile().completedSeasonRewards, "f_1000"));
    // Claiming moves the tier from the completed list to the finished one, which is what lets the
    // restart below tell it from the unclaimed f_1000.
    q.quest("g_500")->GiveRewards();
    EXPECT_TRUE(Has(q.profile().finishedSeasonRewards, "g_500"));
    EXPECT_FALSE(Has(q.profile().completedSeasonRewards, "g_500"));
    // The test delivers no event for this change, so after the restart f_1500 has to be found
    // reached from the saved experience.
    q.profile().SetCurrentMonthlyChallengeExperience(1500);  // exactly the next threshold
    q.SaveWithMenu();
  }
  QuestWorld q(folder.path());
  q.SignInFromDevice();
  EXPECT_TRUE(q.quest("f_1000")->Completed && !q.quest("f_1000")->rewardsClaimed);
  EXPECT_TRUE(q.quest("g_500")->rewardsClaimed);
  EXPECT_TRUE(q.quest("f_1500")->Completed) << "a threshold equal to the experience is reached";
}

// m_sxp is a monthly quest, so its 1200 points are paid as it completes, but the tiers hear of
// them only when the queue is drained. Then 500 and 1000 are reached and 1500 is not.
TEST(Quests, ASeasonXPRewardCompletesTheTiersOnceItsEventIsDelivered) {
  QuestWorld q;
  q.SignInNew();
  q.Trigger(FirstDownEvent());  // m_sxp completes and pays 1,200 season-pass experience
  EXPECT_EQ(q.profile().monthlyChallengeExperiencePoints, 1200);
  EXPECT_FALSE(q.quest("f_1000")->Completed) << "the event is queued";
  q.Drain();
  EXPECT_TRUE(q.quest("f_1000")->Completed);
  EXPECT_TRUE(q.quest("g_500")->Completed);
  EXPECT_FALSE(q.quest("f_1500")->Completed);
}

// The table is indexed by month minus one: July reads entry 6, u_jul. March reads entry 2, which
// is null, and falls back to entry 0, u_jan.
TEST(Quests, TheGoldTrackAddsTheMonthsUltimateRewardOnce) {
  struct Case {
    int32_t serverMonth;
    const char* ultimate;
  } cases[] = {{7, "u_jul"}, {3, "u_jan"}};  // March has no entry: the table's first
  for (const Case& c : cases) {
    QuestWorld q;
    // The server date and the month are both set before sign-in, so that the gold track is already
    // filled for the right month.
    q.w.backend.serverNow = *DateTime::FromParts(2026, c.serverMonth, 10, 8);
    q.w.backend.month = c.serverMonth;
    q.SignInNew();
    QuestManager* gold = q.manager(QuestType::ChallengeGoldReward);
    gold->Init();  // a second start-up in the run
    // g_500 and one ultimate reward. A repeated Init that added the reward again would make this
    // 3.
    ASSERT_EQ(gold->currentQuests.size(), 2u);
    EXPECT_EQ(gold->currentQuests[0]->name(), "g_500");
    EXPECT_EQ(gold->currentQuests[1]->name(), c.ultimate);
  }
}

// The counters all differ, so a goal that read the wrong one would show a wrong amount.
// FirstDownGoal has no counter to start from and stays at 0.
TEST(Quests, AchievementGoalsCanStartFromCareerCounters) {
  QuestWorld q;
  q.SignInNew();
  PlayerProfile& p = q.profile();
  p.localGamesWon = 4;
  p.touchdownsScored = 7;
  p.fieldGoalsMade = 2;
  p.interceptionsGained = 3;
  p.ECCsWon = 1;
  p.monthlyChallengeExperiencePoints = 600;
  struct Case {
    std::unique_ptr<QuestGoal> goal;
    int32_t counter;
  } cases[] = {{std::make_unique<WinGameGoal>(), 4},           {std::make_unique<TouchdownGoal>(), 7},
               {std::make_unique<KickFieldGoalsGoal>(), 2},    {std::make_unique<InterceptionsGoal>(), 3},
               {std::make_unique<WinECChampionshipGoal>(), 1}, {std::make_unique<SeasonXPGoal>(), 600},
               {std::make_unique<FirstDownGoal>(), 0}};
  for (Case& c : cases) {
    // The monthly type comes first, while the amount is still 0: only an achievement takes over
    // career counters, and other progress starts from nothing.
    c.goal->LoadPlayerProgress(QuestType::MonthlyChallenge, p);
    EXPECT_EQ(c.goal->CurrentAmount, 0);
    c.goal->LoadPlayerProgress(QuestType::Achievement, p);
    EXPECT_EQ(c.goal->CurrentAmount, c.counter);
  }
}

}  // namespace
}  // namespace kx::test
