// The leaderboards of the leaderboard window and the friends list (list, add, remove); the
// answers go to the windows registered in SocialLinks.
#include <algorithm>

#include "engine/core/log.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/backend/social_links.h"
#include "backend_login_support.h"

namespace kx {

SocialLinks& SocialLinks::Get() {
  // Built on the first call and shared by all later callers. The window pointers in it can be
  // null, so they are tested at each use.
  static SocialLinks links;
  return links;
}

// ---- leaderboards ----

void BackEndLogin::GetLeaderBoard(const std::string& statisticName, int32_t startPosition, int32_t maxPosition) {
  backend::BackendClient* client = Client();
  // Without a client nothing is sent and neither callback runs.
  if (!client) return;
  backend::GetLeaderboardRequest r{statisticName, startPosition, maxPosition};
  client->GetLeaderboard(
      std::move(r), Bind([](BackEndLogin& b, const backend::GetLeaderboardResult& res) { b.DisplayLeaderboard(res); }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

// The start position is ignored, because this request is built around the player's own id;
// maxPosition serves as the number of results, not as a rank.
void BackEndLogin::GetFriendsLeaderBoard(const std::string& statisticName, int32_t, int32_t maxPosition) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GetFriendLeaderboardAroundPlayerRequest r;
  r.playerId = playerBackendProfile ? playerBackendProfile->playerId : std::string();
  r.statisticName = statisticName;
  r.maxResultsCount = maxPosition;
  client->GetFriendLeaderboardAroundPlayer(
      std::move(r),
      Bind([](BackEndLogin& b, const backend::GetLeaderboardResult& res) { b.DisplayFriendLeaderboard(res); }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

void BackEndLogin::DisplayLeaderboard(const backend::GetLeaderboardResult& result) {
  // The window is looked up when the answer arrives, not when the request is sent, so an answer
  // that finds no registered window is dropped.
  if (LeaderboardDisplay* window = SocialLinks::Get().leaderboard) window->DisplayLeaderboard(result);
}

void BackEndLogin::DisplayFriendLeaderboard(const backend::GetLeaderboardResult& result) {
  if (LeaderboardDisplay* window = SocialLinks::Get().leaderboard) window->DisplayFriendLeaderboard(result);
}

// ---- friends ----

namespace {
void RefreshFriendsWindow() {
  if (FriendsDisplay* window = SocialLinks::Get().friends) window->Initialize();
}
}  // namespace

void BackEndLogin::StartFriendsListCycle() { GetFriends(); }

void BackEndLogin::GetFriends() {
  // The check comes before any request: an unverified user gets only the toast, and _friends stays
  // as it was.
  if (!userIsVerified) {
    Toast("Verify your account to add and challenge friends!", kRed.r, kRed.g, kRed.b);
    return;
  }
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GetFriendsListRequest r;
  r.excludeOtherNetworks = true;
  r.profileConstraints = {true, true, true};
  client->GetFriendsList(std::move(r), Bind([](BackEndLogin& b, const backend::GetFriendsListResult& res) {
                           // The cached list is replaced whole, even with no window registered,
                           // because SubmitFriendRemovalRequest searches it by name later.
                           b._friends = res.friends;
                           if (FriendsDisplay* window = SocialLinks::Get().friends) b.DisplayFriends(window->Rows());
                         }),
                         Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

// Adds one row per cached friend and clears nothing itself.
void BackEndLogin::DisplayFriends(FriendRows& rows) {
  for (const backend::FriendInfo& f : _friends) rows.AddFriendRow(f);
}

void BackEndLogin::AddFriend(FriendIdType idType, const std::string& friendId) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::AddFriendRequest r;
  // One of the four id fields is filled, chosen by the kind of id; the others keep their defaults.
  switch (idType) {
    case FriendIdType::BackEndId: r.friendPlayerId = friendId; break;
    case FriendIdType::Username: r.friendUsername = friendId; break;
    case FriendIdType::Email: r.friendEmail = friendId; break;
    case FriendIdType::DisplayName: r.friendTitleDisplayName = friendId; break;
  }
  // The new friend is not put into _friends here; it gets there with a later GetFriends answer.
  client->AddFriend(std::move(r), Bind([](BackEndLogin& b, const backend::AddFriendResult&) {
                      LogInfo("Friend added successfully!");
                      b.Toast("Friend added successfully!", kMagenta.r, kMagenta.g, kMagenta.b);
                      RefreshFriendsWindow();
                    }),
                    Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

void BackEndLogin::SubmitAddFriendRequest(const std::string& friendDN) {
  AddFriend(FriendIdType::DisplayName, friendDN);
}

void BackEndLogin::RemoveFriend(const backend::FriendInfo& friendInfo) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // friendInfo is captured by value because the answer may come after this call has returned, when
  // the caller's object can be gone.
  client->RemoveFriend(
      backend::RemoveFriendRequest{friendInfo.friendPlayerId}, Bind([friendInfo](BackEndLogin& b, const backend::Empty&) {
        b.Toast(friendInfo.titleDisplayName + " removed from friends list", kMagenta.r, kMagenta.g, kMagenta.b);
        // Matched by player id, since two friends may share a display name, and erased before the
        // refresh so that a window drawing from _friends no longer finds the entry.
        std::erase_if(b._friends,
                      [&](const backend::FriendInfo& f) { return f.friendPlayerId == friendInfo.friendPlayerId; });
        RefreshFriendsWindow();
      }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

void BackEndLogin::SubmitFriendRemovalRequest(const std::string& friendDN) {
  // A copy: the answers change `_friends`, and every match must be sent.
  const std::vector<backend::FriendInfo> friends = _friends;
  // The comparison is exact, capitals included. Two friends sharing the name lead to two requests,
  // each with its own player id; no match sends nothing.
  for (const backend::FriendInfo& f : friends)
    if (f.titleDisplayName == friendDN) RemoveFriend(f);
}

}  // namespace kx
