// A headless match's queued events reach the quests through the session hub as the main
// menu replays them: a goal completes, its claim pays, and the record saved with the main
// menu open brings the quest state back after a restart.
#include <algorithm>
#include <typeinfo>

#include <gtest/gtest.h>

#include "apps/kxgame/asset_types.h"
#include "game/match/headless_match.h"
#include "quest_world.h"

namespace kx::test {
namespace {

// typeid compares the exact dynamic type, so an event of a class derived from E is not counted.
template <class E>
int Count(const std::vector<GameEventPtr>& events) {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [](const GameEventPtr& e) { return typeid(*e) == typeid(E); }));
}

// Plays one match under shortened rules. maxFrames caps the run, so the caller has to check
// finished before it uses the stats or the events.
MatchResult PlayShortMatch(std::uint64_t seed) {
  HeadlessMatchOptions o;
  o.seed = seed;
  o.adjustRules = [](GameConfiguration& r) {
    r.quarterLength = 0.5f;
    r.playSelectTimer = 1;
    r.presnapDelay = 0.5f;
    r.endOfQuarterDelay = 1;
  };
  o.maxFrames = 200'000;
  return RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, o);
}

TEST(QuestScenario, AMatchsEventsCompleteAGoalTheClaimPaysAndARestartKeepsIt) {
  MatchResult match;
  const GameStatsContainer* local = nullptr;
  // local points into match, which is declared outside the loop so that the pointer stays valid.
  // The !local condition ends the loop before match could be assigned again under it.
  for (std::uint64_t seed = 1; seed <= 40 && !local; ++seed) {  // a match with passing yards
    match = PlayShortMatch(seed);
    ASSERT_TRUE(match.finished) << match.error << match.stuck;
    const GameStatsContainer& s = match.localIsHome ? match.home : match.away;
    if (s.passingYards > 0) local = &s;
  }
  ASSERT_NE(local, nullptr);
  ASSERT_FALSE(match.events.empty());
  // The game over has to come last, because the checks on the single-game goal below rest on it
  // being delivered after all the passing yards.
  EXPECT_EQ(typeid(*match.events.back()), typeid(GameOverEvent));
  const int rushingTds = Count<RushingTouchdownEvent>(match.events);

  TempDir folder;
  int32_t creditsAfterClaim = 0;
  {
    // The inner block destroys this world before the second one opens the same folder.
    QuestWorld q(folder.path());
    q.SignInNew();
    // The requirements are taken from the played match and set before the replay. With 120 passing
    // yards, a_yards needs 120 and completes, while the first goal of a_game needs 121 and misses.
    q.goal("a_yards")->requiredAmount = local->passingYards;        // exactly this match's total
    q.goal("a_game", 0)->requiredAmount = local->passingYards + 1;  // one yard short
    q.goal("a_game", 1)->requiredAmount = rushingTds + 1;           // stays open
    q.w.hub->inGameEventsQueue = match.events;
    q.w.SetMainMenuOpen(true);
    q.w.hub->TriggerAllQueuedEvents();
    EXPECT_TRUE(q.w.hub->inGameEventsQueue.empty());

    Quest* yards = q.quest("a_yards");
    EXPECT_TRUE(yards->Completed);
    EXPECT_EQ(q.goal("a_yards")->CurrentAmount, local->passingYards) << "the game over after it does not reset it";
    EXPECT_EQ(q.goal("a_game", 0)->CurrentAmount, 0) << "an open single-game goal starts the next match at 0";
    EXPECT_EQ(q.goal("a_game", 1)->CurrentAmount, rushingTds);

    // The balances are read after the replay, so the differences below measure the claim alone:
    // r_credits pays 100 credits and 25 experience.
    const int32_t credits = q.profile().currentCredits, exp = q.profile().experiencePoints;
    yards->GiveRewards();
    EXPECT_EQ(q.profile().currentCredits, credits + 100);
    EXPECT_EQ(q.profile().experiencePoints, exp + 25);
    creditsAfterClaim = q.profile().currentCredits;
    q.SaveWithMenu();
  }
  QuestWorld q(folder.path());
  // This world loads the authored requirements again, not the adjusted ones. The first goal of
  // a_game is back to 200 yards and stands at 0, so the quest stays open whatever the touchdown
  // count.
  q.SignInFromDevice();
  EXPECT_EQ(q.profile().currentCredits, creditsAfterClaim);
  EXPECT_TRUE(q.quest("a_yards")->Completed && q.quest("a_yards")->rewardsClaimed);
  EXPECT_TRUE(std::count(q.profile().finishedAchievements.begin(), q.profile().finishedAchievements.end(), "a_yards"));
  EXPECT_FALSE(q.quest("a_game")->Completed);
  EXPECT_EQ(q.goal("a_game", 1)->CurrentAmount, rushingTds);
  const int32_t credits = q.profile().currentCredits;
  q.quest("a_yards")->GiveRewards();
  EXPECT_EQ(q.profile().currentCredits, credits) << "a claim replayed after the restart pays nothing";
}

}  // namespace
}  // namespace kx::test
