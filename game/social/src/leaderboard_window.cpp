/*
 * Shows one leaderboard at a time. The eight public Show methods differ in scope, title and
 * statistic, and go through the private Show, which clears the rows, sets the title and sends the
 * request. Answers arrive through the LeaderboardDisplay methods, and AddRows appends a row per
 * entry.
 */
#include "game/social/leaderboard_window.h"

#include "game/backend/backend_login.h"

namespace kx {

namespace {
// Counts passed with the requests: 10 entries for a global board, 20 for a friends board.
constexpr int32_t kGlobalCount = 10, kFriendCount = 20;
}  // namespace

void LeaderboardWindowManager::Awake() { SocialLinks::Get().leaderboard = this; }

void LeaderboardWindowManager::OnDestroy() {
  if (SocialLinks::Get().leaderboard == this) SocialLinks::Get().leaderboard = nullptr;
}

void LeaderboardWindowManager::ClearRows() {
  for (Handle<GameObject>& row : playerListObjects)
    if (GameObject* g = row.Get()) Destroy(g);
  playerListObjects.clear();
}

void LeaderboardWindowManager::Show(bool friends, const std::string& title, const std::string& statistic) {
  ClearRows();
  if (ui::Text* t = leaderboardLabelTxt.Get()) t->text = title;
  BackEndLogin* backend = BackEndLogin::instance();
  // Without a backend client the board keeps its new title and stays empty.
  if (!backend) return;
  if (friends) backend->GetFriendsLeaderBoard(statistic, 0, kFriendCount);
  else backend->GetLeaderBoard(statistic, 0, kGlobalCount);
}

void LeaderboardWindowManager::ShowGlobalTrophiesLeaderboard() { Show(false, "Trophies", "Trophies"); }
void LeaderboardWindowManager::ShowGlobalLongFGLeaderboard() {
  // The first text is the title on screen and the second is the statistic's name in the request.
  // They differ here, so rewording the title must leave the second text alone.
  Show(false, "Longest Field Goal Made", "Longest Field Goal");
}
void LeaderboardWindowManager::ShowGlobalMostPassLeaderboard() {
  Show(false, "Most Pass Yards In A Game", "Passing Yards In A Game");
}
void LeaderboardWindowManager::ShowGlobalRushLeaderboard() {
  Show(false, "Most Rushing Yards In A Game", "Rushing Yards In A Game");
}
void LeaderboardWindowManager::ShowFriendTrophiesLeaderboard() { Show(true, "Trophies", "Trophies"); }
void LeaderboardWindowManager::ShowFriendLongFGLeaderboard() {
  Show(true, "Longest Field Goal Made", "Longest Field Goal");
}
void LeaderboardWindowManager::ShowFriendMostPassLeaderboard() {
  Show(true, "Most Pass Yards In A Game", "Passing Yards In A Game");
}
void LeaderboardWindowManager::ShowFriendRushLeaderboard() {
  Show(true, "Most Rushing Yards In A Game", "Rushing Yards In A Game");
}

// Global and friends results have the same shape and share one path. Neither method clears, since
// Show did that before asking.
void LeaderboardWindowManager::DisplayLeaderboard(const backend::GetLeaderboardResult& result) { AddRows(result); }
void LeaderboardWindowManager::DisplayFriendLeaderboard(const backend::GetLeaderboardResult& result) {
  AddRows(result);
}

void LeaderboardWindowManager::AddRows(const backend::GetLeaderboardResult& result) {
  for (const backend::LeaderboardEntry& e : result.leaderboard) {
    GameObject* row = ui::Instantiate(listObjectTemplate, playerContentParent.Get());
    if (!row) return;
    // Positions count from zero, so position 0 is shown as 1. Widening before the addition keeps
    // the largest 32-bit position from overflowing.
    if (auto* t = ui::FindChild<ui::Text>(row, "Pos")) t->text = std::to_string(int64_t{e.position} + 1);
    // An entry without a display name still gets its row, under a placeholder name.
    if (auto* t = ui::FindChild<ui::Text>(row, "Name")) t->text = e.displayName.empty() ? "Unknown" : e.displayName;
    if (auto* t = ui::FindChild<ui::Text>(row, "Value")) t->text = std::to_string(e.statValue);
    playerListObjects.push_back(row);
  }
}

}  // namespace kx
