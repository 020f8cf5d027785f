#pragma once
// Where the backend client hands its social answers: the main menu's leaderboard, friends and
// conference windows register their side here while they live (null: that window is absent).
#include <string>

#include "game/backend/service/backend_api.h"

namespace kx {

/// The leaderboard window (`LeaderboardWindowManager`).
class LeaderboardDisplay {
 public:
  virtual ~LeaderboardDisplay() = default;
  /// Rows of a global board answer.
  virtual void DisplayLeaderboard(const backend::GetLeaderboardResult& result) = 0;
  /// Rows of a friends-around-the-player answer.
  virtual void DisplayFriendLeaderboard(const backend::GetLeaderboardResult& result) = 0;
};

/// The friends window's row area: one row per friend.
class FriendRows {
 public:
  virtual ~FriendRows() = default;
  /// A row whose "FriendName" text is `friendInfo.titleDisplayName`.
  virtual void AddFriendRow(const backend::FriendInfo& friendInfo) = 0;
};

/// The friends window (`FriendsManager`).
class FriendsDisplay {
 public:
  virtual ~FriendsDisplay() = default;
  /// Clears the rows and lists the friends again.
  virtual void Initialize() = 0;
  /// The row area the list answer fills.
  virtual FriendRows& Rows() = 0;
};

/// The conference window (`ConferenceUIManager`).
class ConferenceDisplay {
 public:
  virtual ~ConferenceDisplay() = default;
  /// Shows the window in the view that fits the conference state.
  virtual void Init() = 0;
  /// Closes the window and drops its rows.
  virtual void CloseWindow() = 0;
  /// A member or application listing arrived: an open window shows it again.
  virtual void Refresh() = 0;
};

/// The social windows of the running game (one set per process).
struct SocialLinks {
  LeaderboardDisplay* leaderboard = nullptr;
  FriendsDisplay* friends = nullptr;
  ConferenceDisplay* conference = nullptr;

  static SocialLinks& Get();
};

}  // namespace kx
