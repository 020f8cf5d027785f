#pragma once
// Season mode: a run of regular-season weeks, playoff rounds and a championship against the
// computer teams. `SeasonManager` owns the running season, applies each season match's result
// and statistics, picks each week's opponent and raises the season's events.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_reader.h"
#include "engine/core/random.h"
#include "engine/core/singleton.h"
#include "game/core/content.h"
#include "game/core/game_event.h"
#include "game/core/registries.h"
#include "game/core/session_links.h"

namespace kx {

class AssetDatabase;

/// The season's authored numbers and teams (asset type "SeasonSettings"); lengths below 1 or
/// a playoff threshold outside 0..regularSeasonLength are load errors.
class SeasonSettings : public Asset {
 public:
  int32_t regularSeasonLength = 10;    ///< regular-season weeks
  int32_t playoffsLength = 3;          ///< post-season weeks, the championship included
  int32_t playoffWinRequirements = 6;  ///< wins needed to play on after the regular season
  AssetRef<TeamsDatabase> teamsDB;     ///< entry i is week i + 1's opponent
  AssetRef<Team> ECChampionship_Team;  ///< the championship week's opponent
};

/// Name of the authored season settings the running game reads.
inline constexpr const char* kSeasonSettingsAsset = "Season Settings";
/// Wins that make the playoffs event, whatever the threshold.
inline constexpr int32_t kPlayoffsMadeWins = 6;

/// Registers "SeasonSettings".
void RegisterSeasonAssetType(AssetDatabase& db);
/// Content rules: the settings exist and name a championship team and enough teams for the
/// scheduled weeks (regularSeasonLength - 1, at least one).
std::vector<AssetError> CheckSeasonContent(const AssetDatabase& db);

/// The long-lived season (first copy to wake stays; a later copy removes its object).
class SeasonManager : public Singleton<SeasonManager, SingletonPolicy::KeepFirst>, public SeasonLink {
 public:
  /// The running season; empty until the first season is made.
  static inline std::optional<SeasonData> currentSeason;

  const TeamsDatabase* teamsDB = nullptr;
  int32_t regularSeasonLength = 10;
  int32_t playoffsLength = 3;
  int32_t playoffWinRequirements = 6;
  Team* ECChampionship_Team = nullptr;
  /// Draws the random weeks' opponents.
  Random random{std::random_device{}()};

  /// Takes the numbers and teams of `s`.
  void Configure(const SeasonSettings& s);

  /// Makes a fresh season only when there is none.
  void Init() override;
  /// A fresh season; an open main menu refreshes its season display.
  void NewSeason() override;
  /// A fresh season without touching the menu.
  void ResetSeasonData();
  /// Applies a finished season match's result (a tie counts as a win).
  void SeasonModeGameResult(bool win) override;
  /// Ends the season and raises `SeasonEndedEvent` with the record.
  void EndSeason();
  /// Developer entry: the same as `EndSeason`.
  void TestEndSeason() { EndSeason(); }
  /// The current week's opponent: scheduled, random (week R and the playoffs) or the
  /// championship team; empty when the team list is too short.
  Team* GetCurrentOpponent() override;
  /// Adds one match's statistics of the player's team into the season totals.
  void AddStats(const GameStatsContainer& gameStats) override;

  SeasonData::Stats& CurrentSeasonStats() override;
  bool IsChampionshipWeek() override;
  int32_t RegularSeasonLength() const override { return regularSeasonLength; }
  int32_t PlayoffsLength() const override { return playoffsLength; }

 protected:
  /// Becomes the session's season link.
  void Awake() override;
  void OnDestroy() override;

 private:
  /// Into the hub's match-event queue while no main menu is open, else onto the event bus.
  void Raise(GameEventPtr e);
  void RefreshMenu();
};

}  // namespace kx
