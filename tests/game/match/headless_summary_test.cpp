// The summary over simulated matches: the figures come from each match's statistics.
#include <gtest/gtest.h>

#include "game/match/headless_match.h"

namespace kx::test {
namespace {

TEST(SimulationSummary, AddsUpTheMatchesStatistics) {
  MatchResult a;
  a.finished = true;
  a.localIsHome = true;
  a.homeScore = 17, a.awayScore = 3;
  a.home.passAttempts = 10, a.home.passesCompleted = 6, a.home.passingYards = 80;
  a.home.rushingAttempts = 20, a.home.rushingYards = 70;
  a.home.fgMade = 1, a.home.fgAttempt = 2, a.away.fgMade = 1, a.away.fgAttempt = 1;
  a.home.xpMade = 2, a.home.xpAttempt = 2, a.home.punts = 3, a.away.interceptions = 1;
  a.homeTally.touchdowns = 2;
  a.quarters = 4;
  MatchResult b = a;
  b.localIsHome = false;  // the local team is away: its points are the away score
  b.quarters = 5;
  b.awayTally.safeties = 1;
  MatchResult broken;
  broken.error = "no content";  // a match that could not be built counts nowhere
  SimulationSummary s;
  for (const MatchResult* r : {&a, &b, &broken}) s.Add(*r);
  const std::string text = s.Format();
  const char* expected[] = {
      "summary of 2 matches (2 finished)",
      "points per team per match 10.0 (local 10.0, computer 10.0)",
      "completion rate           60.0 % (12 of 20 passes)",
      "yards per pass            8.00",
      "yards per carry           3.50",
      "interceptions per match   1.00",
      "field goals made/tried    4 of 6 (66.7 %)",
      "punts per match           3.00",
      "touchdowns per match      2.00",
      "tries kicked/two-point    4 of 4 / 0",
      "safeties per match        0.50",
      "overtime share            50.0 %",
  };
  for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace kx::test
