// Whole matches over many seeds with the autopilot: every match ends, no play runs away, the
// scores agree with the scoring statistics, and every kind of outcome shows up somewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/match/headless_match.h"
#include "tests/shipped_content.h"

namespace kx::test {
namespace {

class MatchSoak : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db = &SharedShippedContent().db;
    report = &SharedShippedContent().report;
  }
  static HeadlessMatchOptions Short(std::uint64_t seed) {
    HeadlessMatchOptions o;
    o.seed = seed;
    // Short quarters and waits keep a match to a few thousand frames.
    o.adjustRules = [](GameConfiguration& r) {
      r.quarterLength = 0.5f;
      r.playSelectTimer = 1;
      r.presnapDelay = 0.5f;
      r.endOfQuarterDelay = 1;
    };
    o.maxFrames = 200'000;
    return o;
  }
  static AssetDatabase* db;
  static LoadReport* report;
};
AssetDatabase* MatchSoak::db = nullptr;
LoadReport* MatchSoak::report = nullptr;

/// Each team's score is exactly what its scoring events are worth.
void ExpectScoreAgrees(int score, const GameStatsContainer& s, const ScoringTally& t) {
  EXPECT_EQ(score, 6 * t.touchdowns + s.xpMade + 2 * t.twoPointTries + 3 * s.fgMade + 2 * t.safeties)
      << t.touchdowns << " touchdowns, " << s.xpMade << " kicked tries, " << t.twoPointTries << " two-point tries, "
      << s.fgMade << " field goals, " << t.safeties << " safeties";
  EXPECT_LE(s.xpMade + t.twoPointTries, t.touchdowns);  // one try per touchdown at most
}

TEST_F(MatchSoak, FiftySeedsPlayToTheEndWithConsistentScores) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  MatchResult total;
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const MatchResult r = RunHeadlessMatch(*db, Short(seed));
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.finished) << r.stuck;
    EXPECT_NE(r.homeScore, r.awayScore);
    EXPECT_GE(r.quarters, 4);
    EXPECT_LE(r.longestPlaySeconds, 120.0);
    ExpectScoreAgrees(r.homeScore, r.home, r.homeTally);
    ExpectScoreAgrees(r.awayScore, r.away, r.awayTally);
    total.homeTally.touchdowns += r.homeTally.touchdowns + r.awayTally.touchdowns;
    total.tries += r.tries;
    total.fieldGoalAttempts += r.fieldGoalAttempts;
    total.punts += r.punts;
    total.kickoffReturns += r.kickoffReturns;
    total.completions += r.completions;
    total.incompletions += r.incompletions;
    total.interceptions += r.interceptions;
  }
  EXPECT_GT(total.homeTally.touchdowns, 0);
  EXPECT_GT(total.tries, 0);
  EXPECT_GT(total.fieldGoalAttempts, 0);
  EXPECT_GT(total.punts, 0);
  EXPECT_GT(total.kickoffReturns, 0);
  EXPECT_GT(total.completions, 0);
  EXPECT_GT(total.incompletions, 0);
  EXPECT_GT(total.interceptions, 0);
}

// Content loaded once serves many matches: each seed plays exactly the match it plays on a
// fresh load, whatever ran before it in the process (the shared actions' working values are
// reset at every match's set-up).
TEST_F(MatchSoak, ASeedPlaysTheSameAfterOtherMatchesAsAlone) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  for (std::uint64_t seed : {3, 1, 2}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const MatchResult shared = RunHeadlessMatch(*db, Short(seed));
    const MatchResult alone = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, Short(seed));
    EXPECT_EQ(FormatBoxScore(shared), FormatBoxScore(alone));
    EXPECT_EQ(shared.frames, alone.frames);
  }
}

// The seed-7 match repeats exactly and matches the committed fingerprint of its box score and
// frame count: an unintended change of the simulation shows here. When a change is meant, the
// file gets the new text and the commit says why.
TEST_F(MatchSoak, TheSameSeedPlaysTheSameMatchAsCommitted) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  const MatchResult a = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, Short(7));
  const MatchResult b = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, Short(7));
  EXPECT_EQ(FormatBoxScore(a), FormatBoxScore(b));
  EXPECT_EQ(a.frames, b.frames);
  const std::string got = FormatBoxScore(a) + "frames " + std::to_string(a.frames) + "\n";
  const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / "seed_7_fingerprint.txt";
  std::ifstream in(file);
  ASSERT_TRUE(in) << "missing " << file;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "the seed-7 match changed; if that is meant, put this text in " << file << ":\n" << got;
}

}  // namespace
}  // namespace kx::test
