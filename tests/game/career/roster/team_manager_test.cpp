// The team manager: the recovery that locks online matches after one, against the injected
// server clock (or the device clock before it is known), the position names, the playbook
// slots and the roster marks of a training.
#include <limits>

#include "game/core/content.h"
#include "roster_world.h"

namespace kx {
namespace {

using test::At;
using test::RosterWorld;

// Checks the team manager against a roster, a profile and a clock that each test sets. In the
// recovery tests HandleRecoveryTime takes the last play time from the profile, works out the rest
// from the sum of the roster's levels and decides whether online play is open;
// GetRecoveryTimeRemaining then tells how much of the rest is left. Levels, play time and clock
// therefore have to be set before that call. SetLevels puts the whole sum on one player, as only
// the total counts. The remaining tests cover position names, playbook slots, training marks and
// team texts.
void SetLevels(RosterWorld& r, int sum) {
  for (PlayerData& pd : r.roster()) pd.lvl = 0;
  r.roster()[0].lvl = sum;
}

TEST(TeamManager, RecoveryTimeAndTheOnlineGateFollowTheRosterAndTheServerClock) {
  struct Case {
    const char* name;
    int levelSum;
    const char* played;  // the profile's last online coin toss
    int nowH, nowM, nowS;
    // A quarter of the level sum in whole minutes, rounded down: 60 gives 15, 47 gives 11 and 3
    // gives 0.
    int recoveryMinutes;
    // Opens only once the remaining time is below zero, so a rest that ends this very second still
    // locks.
    bool canPlay;
    // The rest minus the time since the match: 15 minutes with 5 gone leaves 600 seconds, and one
    // second past the end gives -1.
    std::int64_t remainingSeconds;
  } cases[] = {
      {"never played", 60, "", 12, 0, 0, 0, true, 0},
      {"sum 60 rests 15 minutes, 5 in", 60, "7/14/2026 12:00:00 PM", 12, 5, 0, 15, false, 600},
      {"sum 47 rests 11 minutes", 47, "7/14/2026 12:00:00 PM", 12, 10, 0, 11, false, 60},
      {"exactly over: not yet", 60, "7/14/2026 12:00:00 PM", 12, 15, 0, 15, false, 0},
      {"one second past it", 60, "7/14/2026 12:00:00 PM", 12, 15, 1, 15, true, -1},
      {"sum 3 rests 0 minutes", 3, "7/14/2026 12:00:00 PM", 12, 0, 1, 0, true, -1},
  };
  for (const Case& c : cases) {
    RosterWorld r;
    r.SignInNew();
    SetLevels(r, c.levelSum);
    r.profile().lastPlayedGame = c.played;
    r.ServerAt(At(c.nowH, c.nowM, c.nowS));
    r.team->HandleRecoveryTime();
    EXPECT_EQ(r.team->canPlay, c.canPlay) << c.name;
    // The row without a play time skips the table's minutes and seconds, as its remaining time is
    // measured from the minimum date.
    if (*c.played) {
      EXPECT_EQ(r.team->recoveryTime, c.recoveryMinutes) << c.name;
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(r.team->GetRecoveryTimeRemaining()).count(), c.remainingSeconds)
          << c.name;
    } else {
      // A team that never played holds the minimum date: hugely negative, open.
      EXPECT_EQ(r.team->lastPlayedGame, DateTime::MinValue().ToString());
      EXPECT_LT(r.team->GetRecoveryTimeRemaining(), -std::chrono::hours(24 * 365));
    }
  }
}

TEST(TeamManager, UnreadableOrEmptyPlayTimesAndAnUnknownClock) {
  RosterWorld r;
  r.SignInNew();
  // Unreadable: logged, the largest span, online stays locked.
  r.profile().lastPlayedGame = "not a date";
  r.team->HandleRecoveryTime();
  EXPECT_FALSE(r.team->canPlay);
  // The largest span keeps a text that can't be parsed from ever looking like a finished rest.
  EXPECT_EQ(r.team->GetRecoveryTimeRemaining(), TimeSpan::max());
  // An empty stored text counts as never played, not as locked for years.
  r.team->lastPlayedGame.clear();
  // Only the manager's own copy is cleared and HandleRecoveryTime is not called again, so this
  // reads the empty text directly.
  EXPECT_LT(r.team->GetRecoveryTimeRemaining(), TimeSpan::zero());
  // Before the server clock is known the device's UTC clock measures the rest.
  r.w.backend.clockKnown = false;
  r.profile().lastPlayedGame = DateTime::NowUtc().ToString();
  r.team->HandleRecoveryTime();
  EXPECT_FALSE(r.team->canPlay);
  const auto left = r.team->GetRecoveryTimeRemaining();
  // The one-minute margin absorbs the time the test takes and any fraction of a second lost when
  // the date is stored as text.
  EXPECT_GT(left, std::chrono::minutes(r.team->recoveryTime) - std::chrono::minutes(1));
  EXPECT_LE(left, std::chrono::minutes(r.team->recoveryTime));
}

TEST(TeamManager, ALevelGainedAfterStartUpCountsAtTheNextRecoveryCheck) {
  RosterWorld r;
  r.SignInNew();
  SetLevels(r, 7);  // 1 minute
  r.profile().lastPlayedGame = "7/14/2026 12:00:00 PM";
  r.team->HandleRecoveryTime();
  EXPECT_EQ(r.team->recoveryTime, 1);
  // Raises the sum from 7 to 8, the smallest step that crosses a multiple of four, so the rest
  // grows from 1 minute to 2. The new value shows only after the next HandleRecoveryTime.
  ASSERT_TRUE(r.team->OnCompleteTraining(Position::LT));
  r.team->HandleRecoveryTime();
  EXPECT_EQ(r.team->recoveryTime, 2);
}

TEST(TeamManager, PositionNames) {
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(0), "Left Tackle");
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(10), "Quarterback");
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(16), "Middle Lineback");
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(23), "Kick Returner");
  // Valid numbers run from 0 to 23; one past either end gives an empty name.
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(24), "");
  EXPECT_EQ(TeamManager::GetFullPlayerPositionName(-1), "");
}

TEST(TeamManager, SetPlayPutsAPlayIntoItsSidesSlotAndRefusesTheRest) {
  RosterWorld r;
  r.SignInNew();
  Playbook& book = *r.team->GetPlaybook();
  Play* defence = r.w.Get<Play>("d12");
  Play* offence = r.w.Get<Play>("o12");
  ASSERT_TRUE(defence && offence);
  // A copy, not a reference, so the comparison below can notice a defensive play that landed in
  // the offensive list.
  const auto offensive = book.offensivePlays;
  // The play's own side picks the list; the caller passes only the slot.
  ASSERT_TRUE(r.team->SetPlay(*defence, 3));
  EXPECT_EQ(book.defensivePlays[3].get(), defence);
  EXPECT_EQ(book.offensivePlays.size(), offensive.size());
  for (size_t i = 0; i < offensive.size(); ++i) EXPECT_EQ(book.offensivePlays[i].get(), offensive[i].get());
  ASSERT_TRUE(r.team->SetPlay(*offence, 0));
  EXPECT_EQ(book.offensivePlays[0].get(), offence);

  // Taken after the accepted changes, so the refused calls are measured against a book that
  // already holds the new play in slot 3.
  const auto before = book.defensivePlays;
  Play special;
  special.sideOfBall = SideOfBall::Special;
  // Just below the first slot, just past the last one, and the lowest int.
  for (int slot : {-1, static_cast<int>(before.size()), std::numeric_limits<int>::min()})
    EXPECT_FALSE(r.team->SetPlay(*defence, slot)) << slot;
  // Slot 0 is valid, so the refusal comes from the side alone: the book has no list for special
  // plays.
  EXPECT_FALSE(r.team->SetPlay(special, 0));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(book.defensivePlays[i].get(), before[i].get());
}

TEST(TeamManager, TrainingMarksAndTeamTexts) {
  RosterWorld r;
  r.SignInNew();
  ASSERT_TRUE(r.team->OnStartTraining(Position::QB, "7/14/2026 2:30:00 PM"));
  EXPECT_EQ(r.player(Position::QB).tts, "7/14/2026 2:30:00 PM");
  const int level = r.player(Position::QB).lvl;
  // Completing adds one level and clears the stored end time, so the player no longer counts as in
  // training.
  ASSERT_TRUE(r.team->OnCompleteTraining(Position::QB));
  EXPECT_EQ(r.player(Position::QB).lvl, level + 1);
  EXPECT_TRUE(r.player(Position::QB).tts.empty());
  // A position the roster lacks.
  std::erase_if(r.roster(), [](const PlayerData& pd) { return pd.p == Position::KR; });
  EXPECT_FALSE(r.team->OnStartTraining(Position::KR, "x"));
  EXPECT_FALSE(r.team->OnCompleteTraining(Position::KR));

  r.team->SetName("Rivertown");
  r.team->SetMascot("Otters");
  EXPECT_EQ(r.profile().playerTeam->CitySchool, "Rivertown");
  EXPECT_EQ(r.team->GetMascot(), "Otters");
  r.team->SetDisplayName("Coach K");
  EXPECT_EQ(r.profile().userDisplayName, "Coach K");
  EXPECT_EQ(r.team->GetDisplayName(), "Coach K");
}

}  // namespace
}  // namespace kx
