/*
 * Tracks a career season: its current week, the next opponent, the running record and the end of
 * the season. The settings asset is read and checked at load, then Configure copies it into the
 * manager, and the week arithmetic works on those copies. Weeks 1 to regularSeasonLength are the
 * regular season; playoffsLength more follow, the last being the championship. Methods that touch
 * the record go through CurrentSeasonStats, which creates a season when there is none, so they
 * need no earlier Init.
 */
#include "game/career/season_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "game/core/session_manager.h"

namespace kx {

void RegisterSeasonAssetType(AssetDatabase& db) {
  db.Register<SeasonSettings>("SeasonSettings", [](AssetReader& r, SeasonSettings& s) {
    r.Field("regularSeasonLength", s.regularSeasonLength);
    r.Field("playoffsLength", s.playoffsLength);
    r.Field("playoffWinRequirements", s.playoffWinRequirements);
    r.Ref("teamsDB", s.teamsDB);
    r.Ref("ECChampionship_Team", s.ECChampionship_Team);
    if (s.regularSeasonLength < 1) r.Fail("regularSeasonLength", "must be at least 1");
    if (s.playoffsLength < 1) r.Fail("playoffsLength", "must be at least 1 (the championship week)");
    // A requirement above the number of regular games could never be met, and every season would
    // stop after its last regular week.
    if (s.playoffWinRequirements < 0 || s.playoffWinRequirements > s.regularSeasonLength)
      r.Fail("playoffWinRequirements", "must lie between 0 and regularSeasonLength");
  });
}

std::vector<AssetError> CheckSeasonContent(const AssetDatabase& db) {
  std::vector<AssetError> out;
  const SeasonSettings* s = db.Get<SeasonSettings>(kSeasonSettingsAsset);
  if (!s) {
    out.push_back({"(career content)", "", fmt::format("the season settings \"{}\" are missing", kSeasonSettingsAsset)});
    return out;
  }
  if (!s->ECChampionship_Team) out.push_back({s->file(), "ECChampionship_Team", "no championship team"});
  const TeamsDatabase* teams = s->teamsDB.get();
  if (!teams) {
    out.push_back({s->file(), "teamsDB", "no team list"});
    return out;
  }
  // Only the weeks before the last regular one take their opponent by list position, so a regular
  // season of 10 weeks needs 9 teams. A length of 1 still needs one team, because the random draw
  // must have something to pick.
  const size_t need = static_cast<size_t>(std::max(1, s->regularSeasonLength - 1));
  if (teams->teamsList.size() < need)
    out.push_back({s->file(), "teamsDB", fmt::format("{} teams for {} scheduled weeks", teams->teamsList.size(), need)});
  for (size_t i = 0; i < teams->teamsList.size(); ++i)
    if (!teams->teamsList[i]) out.push_back({teams->file(), fmt::format("teamsList[{}]", i), "empty entry"});
  return out;
}

void SeasonManager::Configure(const SeasonSettings& s) {
  regularSeasonLength = s.regularSeasonLength;
  playoffsLength = s.playoffsLength;
  playoffWinRequirements = s.playoffWinRequirements;
  teamsDB = s.teamsDB.get();
  ECChampionship_Team = s.ECChampionship_Team.get();
}

void SeasonManager::Awake() { SessionLinks::Get().season = this; }

// Clears the link only while it still points here, so a successor that registered itself first
// stays linked.
void SeasonManager::OnDestroy() {
  if (SessionLinks::Get().season == this) SessionLinks::Get().season = nullptr;
}

void SeasonManager::Init() {
  if (!currentSeason) currentSeason.emplace();
}

void SeasonManager::NewSeason() {
  ResetSeasonData();
  RefreshMenu();
}

// Builds a fresh season in place; references from CurrentSeasonStats taken before this call are
// dead afterwards.
void SeasonManager::ResetSeasonData() { currentSeason.emplace(); }

SeasonData::Stats& SeasonManager::CurrentSeasonStats() {
  Init();
  return currentSeason->stats;
}

bool SeasonManager::IsChampionshipWeek() {
  return CurrentSeasonStats().currentWeek == regularSeasonLength + playoffsLength;
}

// Books one result and moves on a week, or ends the season. With lengths 10 and 3, a loss in week
// 10 still leads to week 11 if there are enough wins, a loss in week 11 ends the season, and a win
// in week 13 takes the title.
void SeasonManager::SeasonModeGameResult(bool win) {
  SeasonData::Stats& s = CurrentSeasonStats();
  const int32_t R = regularSeasonLength, P = playoffsLength;
  const int32_t w = s.currentWeek;
  if (win) {
    ++s.wins;
  } else {
    ++s.losses;
    if (w > R) {  // out of the playoffs
      EndSeason();
      return;
    }
  }
  s.currentWeek = w + 1;
  // Decides at the step out of the last regular week. The week is put back first, so the finished
  // season still shows the week that was played.
  if (w + 1 > R && s.wins < playoffWinRequirements) {
    s.currentWeek = w;
    EndSeason();
    return;
  }
  // The flag keeps the event to one per season, since the win count stays above the threshold from
  // then on.
  if (s.wins >= kPlayoffsMadeWins && !s.madePlayoffs) {
    s.madePlayoffs = true;
    Raise(std::make_shared<PlayoffsMadeEvent>());
  }
  if (s.currentWeek <= R + P) return;
  s.currentWeek = w;  // the championship was won
  Raise(std::make_shared<WinECChampionshipEvent>());
  EndSeason();
}

// Sets isOver before the menu is refreshed and the event is built, as both take their state from
// the stats.
void SeasonManager::EndSeason() {
  SeasonData::Stats& s = CurrentSeasonStats();
  s.isOver = true;
  RefreshMenu();  // the continue button follows isOver
  Raise(std::make_shared<SeasonEndedEvent>(s));
}

// Before the last regular week the list position decides: week 3 gives entry 2. The last regular
// week and the playoff weeks before the championship draw at random on each call, so a caller that
// needs one fixed opponent must keep the result. Null means no team is available.
Team* SeasonManager::GetCurrentOpponent() {
  const int32_t w = CurrentSeasonStats().currentWeek;
  if (w == regularSeasonLength + playoffsLength) return ECChampionship_Team;
  const size_t count = teamsDB ? teamsDB->teamsList.size() : 0;
  if (w >= 1 && w < regularSeasonLength) {
    const auto i = static_cast<size_t>(w - 1);
    return i < count ? teamsDB->teamsList[i].get() : nullptr;
  }
  if (count == 0) return nullptr;
  return teamsDB->teamsList[static_cast<size_t>(random.Int(0, static_cast<int>(count)))].get();
}

void SeasonManager::AddStats(const GameStatsContainer& g) {
  SeasonData::Stats& s = CurrentSeasonStats();
  s.pointsFor += g.pointsFor;
  s.pointsAllowed += g.pointsAllowed;
  s.rushingAttempts += g.rushingAttempts;
  s.rushingYards += g.rushingYards;
  s.passingAttempts += g.passAttempts;
  s.passesCompleted += g.passesCompleted;
  s.passingYards += g.passingYards;
  s.interceptions += g.interceptions;
  s.extraAttempted += g.xpAttempt;
  s.extraPointsMade += g.xpMade;
  s.fieldGoalsAttempted += g.fgAttempt;
  s.fieldGoalsMade += g.fgMade;
  // The longest field goal is a maximum, not a sum like the other totals.
  s.longFG = std::max(s.longFG, g.longFG);
  s.punts += g.punts;
  s.puntYds += g.puntYards;
}

// With no main menu present the event waits in the session's in-game queue; otherwise it goes
// straight to the event bus. If the chosen receiver does not exist, the event is dropped.
void SeasonManager::Raise(GameEventPtr e) {
  if (!SessionLinks::Get().mainMenu) {
    if (SessionManager* hub = SessionManager::instance()) hub->inGameEventsQueue.push_back(std::move(e));
    return;
  }
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(std::move(e));
}

void SeasonManager::RefreshMenu() {
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->UpdateSeasonModeInfoUI();
}

}  // namespace kx
