#pragma once
// Whole matches without a window: the scene, the autopilot for the local team and a frame
// loop that runs from the team introduction to the box score. Used by `kxgame --simulate`,
// the soak test and the match benchmark.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "game/core/content.h"
#include "game/core/game_event.h"
#include "game/match/types.h"

namespace kx {

class Engine;
class MatchScene;
class SeasonLink;

struct MatchResult {
  bool finished = false;  ///< the match reached game over
  std::string error;      ///< set when the match could not be built
  std::string stuck;      ///< the referee's state when the match was abandoned
  std::string homeName, awayName;
  int homeScore = 0, awayScore = 0;
  bool localIsHome = false;
  GameStatsContainer home, away;
  ScoringTally homeTally, awayTally;  ///< the referee's scores by kind
  int quarters = 0;                   ///< last quarter played (5 and above: overtime)
  int plays = 0;
  double longestPlaySeconds = 0;
  double gameSeconds = 0;  ///< game time the match lasted
  std::int64_t frames = 0;
  /// Outcomes seen over the match.
  int completions = 0, incompletions = 0, interceptions = 0, punts = 0, kickoffReturns = 0;
  int tries = 0, fieldGoalAttempts = 0;
  /// The events the match queued for the main menu, in order (what the quests count).
  std::vector<GameEventPtr> events;
};

struct HeadlessMatchOptions {
  std::uint64_t seed = 1;
  /// Rules asset; empty: "Default Game Config".
  std::string rules;
  /// Quarter length override in minutes (0: the rules' own).
  float quarterLength = 0;
  /// Frames after which a match is abandoned (not finished).
  std::int64_t maxFrames = 2'000'000;
  /// The kind of match; a season match reports its result and statistics to `season`.
  GameType gameType = GameType::Exhibition;
  SeasonLink* season = nullptr;
  /// Changes to the rules of this match (shorter waits for soak runs); may be empty.
  std::function<void(GameConfiguration&)> adjustRules;
  /// Called once the scene is built, before its first frame (adds a view's components to
  /// the players, say); may be empty.
  std::function<void(Engine&, MatchScene&, const AssetDatabase&)> decorateScene;
};

/// Plays one match with teams drawn from the content by the seed: the local team (Player1,
/// driven by the autopilot) against a computer team.
MatchResult RunHeadlessMatch(const AssetDatabase& db, const HeadlessMatchOptions& options);

/// The same on a database loaded for this match alone from `dataDir` with the types
/// `registerTypes` registers (the match plays as it does on a database shared with others).
MatchResult RunHeadlessMatch(const std::string& dataDir, void (*registerTypes)(AssetDatabase&),
                             const HeadlessMatchOptions& options);

/// The box score as printed by `kxgame --simulate`.
std::string FormatBoxScore(const MatchResult& r);

/// Totals over simulated matches, from the referee's statistics of each.
struct SimulationSummary {
  int matches = 0, finished = 0, overtime = 0;
  long long localPoints = 0, computerPoints = 0;
  GameStatsContainer totals;  ///< both teams of every match added up
  ScoringTally tally;         ///< the same for the scores by kind

  /// Adds one match.
  void Add(const MatchResult& r);
  /// The summary `kxgame --simulate` prints after the box scores.
  std::string Format() const;
};

}  // namespace kx
