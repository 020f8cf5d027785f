#pragma once
// The leaderboard window: eight boards (four statistics, global or among friends). Each board
// button clears the rows, sets the title and asks the backend client; the answers come back
// through SocialLinks and add one row per entry.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/build.h"
#include "engine/ui/graphics.h"
#include "game/backend/social_links.h"

namespace kx {

class LeaderboardWindowManager : public Singleton<LeaderboardWindowManager, SingletonPolicy::KeepFirst>,
                                 public LeaderboardDisplay {
 public:
  Handle<GameObject> playerContentParent;  ///< where the rows go
  Handle<ui::Text> leaderboardLabelTxt;    ///< the board's title
  ui::Template listObjectTemplate;         ///< children "Pos", "Name", "Value"
  std::vector<Handle<GameObject>> playerListObjects;

  void ShowGlobalTrophiesLeaderboard();
  void ShowGlobalLongFGLeaderboard();
  void ShowGlobalMostPassLeaderboard();
  void ShowGlobalRushLeaderboard();
  void ShowFriendTrophiesLeaderboard();
  void ShowFriendLongFGLeaderboard();
  void ShowFriendMostPassLeaderboard();
  void ShowFriendRushLeaderboard();

  void DisplayLeaderboard(const backend::GetLeaderboardResult& result) override;
  void DisplayFriendLeaderboard(const backend::GetLeaderboardResult& result) override;
  /// Destroys every row shown.
  void ClearRows();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show(bool friends, const std::string& title, const std::string& statistic);
  void AddRows(const backend::GetLeaderboardResult& result);
};

}  // namespace kx
