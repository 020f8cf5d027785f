#pragma once
// What a match needs from the rest of the game: the session's rules, teams and profile, the
// queue of match events, the season and the backend client. `SessionMatchHost` reads the
// session hub; tests use a recording host.
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "game/core/content.h"
#include "game/core/game_event.h"

namespace kx {

class PlayerProfile;
class SeasonLink;

class MatchHost {
 public:
  virtual ~MatchHost() = default;
  virtual GameConfiguration* Rules() = 0;
  virtual GameType GetGameType() = 0;
  /// The local (user's) team; may be empty.
  virtual Team* PlayerTeam() = 0;
  /// The opponent; may be empty.
  virtual Team* OpponentTeam() = 0;
  /// The current profile; may be empty (then nothing is paid).
  virtual PlayerProfile* Profile() = 0;
  virtual void SavePlayerProfile() = 0;
  /// Appends to the session's queue of match events.
  virtual void QueueEvent(GameEventPtr e) = 0;
  virtual void ReturnToMainMenu() = 0;
  /// The server clock as date-time text.
  virtual std::string ServerTimeText() = 0;
  /// Hands the profile's statistics to the backend client (verified accounts upload them).
  virtual void SetAllStatistics(PlayerProfile& profile) = 0;
  /// A season game in the week regular-season length + playoff rounds.
  virtual bool IsChampionshipWeek() = 0;
  virtual void SeasonAddStats(const GameStatsContainer& stats) = 0;
  virtual void SeasonModeGameResult(bool won) = 0;
};

/// The session hub's match inputs, the backend client and the season (through their session
/// links; without a season link the season operations do nothing).
class SessionMatchHost : public MatchHost {
 public:
  GameConfiguration* Rules() override;
  GameType GetGameType() override;
  Team* PlayerTeam() override;
  Team* OpponentTeam() override;
  PlayerProfile* Profile() override;
  void SavePlayerProfile() override;
  void QueueEvent(GameEventPtr e) override;
  void ReturnToMainMenu() override;
  /// The backend's server clock as text; empty without a backend client.
  std::string ServerTimeText() override;
  /// Hands the statistics to the backend client (which sends them for verified accounts).
  void SetAllStatistics(PlayerProfile& profile) override;
  bool IsChampionshipWeek() override;
  void SeasonAddStats(const GameStatsContainer& stats) override;
  void SeasonModeGameResult(bool won) override;
};

/// A host for headless matches and tests: fixed teams and rules, events and calls recorded.
class LocalMatchHost : public MatchHost {
 public:
  GameConfiguration* rules = nullptr;
  GameType gameType = GameType::Exhibition;
  Team* playerTeam = nullptr;
  Team* opponentTeam = nullptr;
  PlayerProfile* profile = nullptr;
  bool championship = false;
  /// When set, the season calls go on to it (after being recorded).
  SeasonLink* season = nullptr;
  std::string serverTime = "1/1/2026 12:00:00 PM";
  std::vector<GameEventPtr> events;
  int saves = 0, returns = 0, statisticsUploads = 0, seasonStats = 0;
  std::vector<bool> seasonResults;

  GameConfiguration* Rules() override { return rules; }
  GameType GetGameType() override { return gameType; }
  Team* PlayerTeam() override { return playerTeam; }
  Team* OpponentTeam() override { return opponentTeam; }
  PlayerProfile* Profile() override { return profile; }
  void SavePlayerProfile() override { ++saves; }
  void QueueEvent(GameEventPtr e) override { events.push_back(std::move(e)); }
  void ReturnToMainMenu() override { ++returns; }
  std::string ServerTimeText() override { return serverTime; }
  void SetAllStatistics(PlayerProfile&) override { ++statisticsUploads; }
  bool IsChampionshipWeek() override;
  void SeasonAddStats(const GameStatsContainer& stats) override;
  void SeasonModeGameResult(bool won) override;
  /// Names of the queued events in order.
  std::vector<std::string> EventNames() const;
};

/// A local host over its own copies of two teams and the rules (a match writes its teams'
/// direction and statistics): the local team plays as Player1, the opponent as the computer.
class TwoTeamHost : public LocalMatchHost {
 public:
  Team local, opponent;
  GameConfiguration config;

  TwoTeamHost() { Serve(); }
  TwoTeamHost(const Team& localCopy, const Team& opponentCopy, const GameConfiguration& rulesToCopy) {
    Set(localCopy, opponentCopy, rulesToCopy);
  }
  TwoTeamHost(const TwoTeamHost&) = delete;
  TwoTeamHost& operator=(const TwoTeamHost&) = delete;

  /// Copies the teams and the rules; the host serves the copies.
  void Set(const Team& localCopy, const Team& opponentCopy, const GameConfiguration& rulesToCopy);
  /// The first two teams of `db` and its "Default Game Config"; false (nothing changed)
  /// when the content lacks them.
  bool SetFromContent(const AssetDatabase& db);

 private:
  void Serve();
};

}  // namespace kx
