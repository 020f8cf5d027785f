/*
 * Supplies a match with its rules, teams, profile and services, and takes its results back. The
 * session host keeps no data of its own: it looks up the session manager or the session links on
 * each call and falls back to a null, default or empty result when they are absent. The local host
 * records what the match reports and passes it on to a season if one is set. The two-team host
 * serves private copies of two teams and a configuration.
 */
#include "game/match/match_host.h"

#include "game/core/session_links.h"
#include "game/core/session_manager.h"

namespace kx {

namespace {
// Looked up anew on each use, so callers must handle null.
SessionManager* Hub() { return SessionManager::instance(); }
}  // namespace

GameConfiguration* SessionMatchHost::Rules() { return Hub() ? Hub()->gameConfigToUse : nullptr; }
GameType SessionMatchHost::GetGameType() { return Hub() ? Hub()->gameType : GameType::Exhibition; }
Team* SessionMatchHost::PlayerTeam() { return Hub() ? Hub()->GetPlayerTeam() : nullptr; }
Team* SessionMatchHost::OpponentTeam() { return Hub() ? Hub()->AITeam : nullptr; }
PlayerProfile* SessionMatchHost::Profile() { return Hub() ? Hub()->currentPlayerProfile : nullptr; }
void SessionMatchHost::SavePlayerProfile() {
  if (Hub()) Hub()->SavePlayerProfile();
}
void SessionMatchHost::QueueEvent(GameEventPtr e) {
  // With no session the event is dropped.
  if (Hub()) Hub()->inGameEventsQueue.push_back(std::move(e));
}
void SessionMatchHost::ReturnToMainMenu() {
  if (Hub()) Hub()->ReturnToMainMenu();
}
std::string SessionMatchHost::ServerTimeText() {
  BackendLink* backend = SessionLinks::Get().backend;
  return backend ? backend->savedUTCTime().ToString() : std::string();
}
void SessionMatchHost::SetAllStatistics(PlayerProfile& profile) {
  if (BackendLink* backend = SessionLinks::Get().backend) backend->SetAllStatistics(profile);
}

bool SessionMatchHost::IsChampionshipWeek() {
  SeasonLink* season = SessionLinks::Get().season;
  return season && season->IsChampionshipWeek();
}
void SessionMatchHost::SeasonAddStats(const GameStatsContainer& stats) {
  if (SeasonLink* season = SessionLinks::Get().season) season->AddStats(stats);
}
void SessionMatchHost::SeasonModeGameResult(bool won) {
  if (SeasonLink* season = SessionLinks::Get().season) season->SeasonModeGameResult(won);
}

// A linked season takes precedence over the fixed championship flag.
bool LocalMatchHost::IsChampionshipWeek() { return season ? season->IsChampionshipWeek() : championship; }
void LocalMatchHost::SeasonAddStats(const GameStatsContainer& stats) {
  // Counted even without a season, so the calls can be inspected afterwards.
  ++seasonStats;
  if (season) season->AddStats(stats);
}
void LocalMatchHost::SeasonModeGameResult(bool won) {
  seasonResults.push_back(won);
  if (season) season->SeasonModeGameResult(won);
}

// The pointers refer to members of this object, so they are valid only while it stays alive and in
// place.
void TwoTeamHost::Serve() {
  rules = &config;
  playerTeam = &local;
  opponentTeam = &opponent;
}

void TwoTeamHost::Set(const Team& localCopy, const Team& opponentCopy, const GameConfiguration& rulesToCopy) {
  local = localCopy;
  opponent = opponentCopy;
  config = rulesToCopy;
  // The controllers are set on the copies, so the teams passed in keep theirs.
  local.controller = Controller::Player1;
  opponent.controller = Controller::AI;
  Serve();
}

bool TwoTeamHost::SetFromContent(const AssetDatabase& db) {
  const std::vector<Team*> teams = db.All<Team>();
  const GameConfiguration* defaults = db.Get<GameConfiguration>("Default Game Config");
  // Fails before changing anything. On success the first two teams in database order are used, the
  // first as the local one.
  if (teams.size() < 2 || !defaults) return false;
  Set(*teams[0], *teams[1], *defaults);
  return true;
}

std::vector<std::string> LocalMatchHost::EventNames() const {
  std::vector<std::string> out;
  for (const auto& e : events) out.emplace_back(e->FullName());
  return out;
}

}  // namespace kx
