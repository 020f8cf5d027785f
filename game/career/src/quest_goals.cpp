/*
 * Supplies the counting rules of the individual quest goals and the text helper for their
 * descriptions. The Count methods update the running amount from events, and the Counter methods
 * give the profile statistic that a goal follows.
 */
#include "game/career/quest_goals.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "career_support.h"

namespace kx {

// The search goes on behind the inserted value. With amount 50, "Gain {0} of {0}" becomes "Gain 50
// of 50"; a text without the mark comes back unchanged.
std::string FormatGoalText(std::string text, int32_t amount) {
  const std::string value = fmt::format("{}", amount);
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
    text.replace(at, 3, value);
  return text;
}

namespace {
// Adds in 64 bits and clamps to the 32-bit range, so a huge total stops at the limit instead of
// overflowing. Lost yards lower the amount: 95 and -10 give 85.
int32_t AddYards(int32_t amount, int32_t yards) {
  const int64_t sum = int64_t{amount} + yards;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}
}  // namespace

void PassingYardsInGameGoal::Count(const PassingYardsGainedEvent& e) {
  CurrentAmount = AddYards(CurrentAmount, e.yardsGained);
}
void RushingYardsIngameGoal::Count(const RushingYardsGainedEvent& e) {
  CurrentAmount = AddYards(CurrentAmount, e.yardsGained);
}

// Copies the profile's total instead of adding, so a repeated event does not count a gain twice.
// Without a profile the amount stays as it was.
void SeasonXPGoal::Count(const EarnedSeasonalXPEvent&) {
  if (const PlayerProfile* p = career::CurrentProfile()) CurrentAmount = p->GetCurrentSeasonExp();
}

int32_t InterceptionsGoal::Counter(const PlayerProfile& p) const { return p.GetInterceptionsGained(); }
int32_t KickFieldGoalsGoal::Counter(const PlayerProfile& p) const { return p.GetFieldGoalsMade(); }
int32_t SeasonXPGoal::Counter(const PlayerProfile& p) const { return p.GetCurrentSeasonExp(); }
int32_t TouchdownGoal::Counter(const PlayerProfile& p) const { return p.GetTouchdownsScored(); }
int32_t WinGameGoal::Counter(const PlayerProfile& p) const { return p.GetLocalGamesWon(); }
int32_t WinECChampionshipGoal::Counter(const PlayerProfile& p) const { return p.GetECCWins(); }

}  // namespace kx
