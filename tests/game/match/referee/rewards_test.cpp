// Game over: the reward table, the events queued and the championship order.
#include <algorithm>

#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

TEST_F(RefereeTest, RewardTable) {
  // A win pays 15 experience and 10 credits, a loss 5 of each. The bonus adds to a factor of one,
  // so 2 triples the win to 45 and 30. Only the multiplayer win brings trophies, and the friendly
  // challenge counts towards neither win total.
  struct Case {
    GameType type;
    bool win;
    int bonus;
    int trophies;  // start trophies (sets the league)
    int exp, credits, trophyChange, localWins, onlineWins;
  } cases[] = {
      {GameType::Exhibition, true, 0, 0, 15, 10, 0, 1, 0},        {GameType::Exhibition, false, 0, 0, 5, 5, 0, 0, 0},
      {GameType::Multiplayer, true, 0, 0, 15, 10, 45, 0, 1},      {GameType::Multiplayer, false, 0, 0, 5, 5, 0, 0, 0},
      {GameType::FriendlyChallenge, true, 0, 0, 15, 10, 0, 0, 0}, {GameType::Exhibition, true, 2, 0, 45, 30, 0, 1, 0}};
  for (const Case& c : cases) {
    // The checks compare absolute totals, so each row needs an empty profile and event list.
    profile = PlayerProfile();
    host.events.clear();
    profile.SetCurrentTrophies(c.trophies);
    ref->gameType = c.type;
    // The previous row has already ended the match; clearing the flag lets GameOver pay out again.
    RefereeTestAccess(*ref).gameOver() = false;
    RefereeTestAccess(*ref).bonusMultiplier() = c.bonus;
    const bool localHome = ref->GetHomeTeam() == &local;
    // Gives local 21 on a win and 14 on a loss whichever side it was drawn on: a loss as the away
    // team makes both sides of the comparison false, so home gets 21.
    RefereeTestAccess(*ref).homeScore() = (c.win == localHome) ? 21 : 14;
    RefereeTestAccess(*ref).awayScore() = (c.win == localHome) ? 14 : 21;
    ref->GameOver();
    EXPECT_EQ(profile.GetCurrentExp(), c.exp);
    EXPECT_EQ(profile.GetCurrentCredits(), c.credits);
    EXPECT_EQ(profile.GetCurrentTrophies(), c.trophies + c.trophyChange);
    EXPECT_EQ(profile.GetLocalGamesWon(), c.localWins);
    EXPECT_EQ(profile.GetOnlineGamesWon(), c.onlineWins);
    const auto names = host.EventNames();
    EXPECT_EQ(names.back(), "KX.GameOverEvent");
    EXPECT_EQ(std::count(names.begin(), names.end(), "KX.WinGameEvent"), c.win ? 1 : 0);
    EXPECT_EQ(names.front(), "KX.PassingYardsGainedEvent");
  }
  EXPECT_GE(host.statisticsUploads, 1);
  EXPECT_TRUE(
      ui.Has("SetGameOverScreen(" + ref->GetHomeTeam()->CitySchool + " 21 - " + ref->GetAwayTeam()->CitySchool + " 14)") ||
      ui.Has("SetGameOverScreen(" + ref->GetHomeTeam()->CitySchool + " 14 - " + ref->GetAwayTeam()->CitySchool + " 21)"));
}

// A title win splits the queue: only the game over event is there at first, and the totals follow
// within the ten seconds or so that the test waits, ending with the win.
TEST_F(RefereeTest, AWonChampionshipQueuesGameOverBeforeTheTotals) {
  RefereeTestAccess(*ref).isChampionshipGame() = true;
  ref->gameType = GameType::SeasonMode;
  const bool localHome = ref->GetHomeTeam() == &local;
  RefereeTestAccess(*ref).homeScore() = localHome ? 21 : 14;
  RefereeTestAccess(*ref).awayScore() = localHome ? 14 : 21;
  ref->GameOver();
  EXPECT_EQ(host.EventNames(), (std::vector<std::string>{"KX.GameOverEvent"}));
  Seconds(10.1);
  const auto names = host.EventNames();
  EXPECT_EQ(names.front(), "KX.GameOverEvent");
  EXPECT_EQ(names.back(), "KX.WinGameEvent");
  EXPECT_EQ(host.seasonResults, (std::vector<bool>{true}));
}

// The host must be told to return only once, even when two paths both end the match.
TEST_F(RefereeTest, LeavingTwiceReturnsToTheMenuOnce) {
  ref->EndGame();
  ref->EndGame();
  EXPECT_EQ(host.returns, 1);
}

}  // namespace
}  // namespace kx::test
