// Friends: one-way, in the order added; found by exactly one of id, username, e-mail or
// title display name; removal is idempotent.
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

// The join takes names and login times from the friend's current account row, so a rename shows at
// once and a friend without an account row is left out.
nlohmann::json GetFriendsList(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetFriendsListRequest>(body);
  GetFriendsListResult out;
  for (const auto& row : ctx.db.Query("SELECT a.id, a.display_name, a.username, a.last_login_ms FROM friends f JOIN accounts a ON a.id = f.friend_id "
                                      "WHERE f.account_id = ? ORDER BY f.seq",
                                      {ctx.caller.accountId})) {
    FriendInfo f;
    f.friendPlayerId = row.Text(0);
    f.titleDisplayName = row.Text(1);
    f.username = row.Text(2);
    f.profile.playerId = row.Text(0);
    // The constraints govern just the nested profile; the display name one level up is filled in
    // regardless.
    if (r.profileConstraints.showDisplayName) f.profile.displayName = row.Text(1);
    if (r.profileConstraints.showLastLogin) f.profile.lastLoginUnixMs = row.Int(3);
    // A friend's contact e-mails stay private whatever the request asks.
    out.friends.push_back(std::move(f));
  }
  return out;
}

nlohmann::json AddFriend(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<AddFriendRequest>(body);
  // Each test yields 0 or 1, so the sum counts the fields given: an id together with an e-mail
  // makes 2 and is refused, as is 0.
  int given = !r.friendPlayerId.empty() + !r.friendUsername.empty() + !r.friendEmail.empty() +
              !r.friendTitleDisplayName.empty();
  if (given != 1)
    Fail(ErrorCode::InvalidRequest, "Give exactly one of the friend's id, username, e-mail or display name.",
         {{"friend", std::to_string(given) + " given"}});
  std::vector<SqlRow> rows;
  if (!r.friendPlayerId.empty()) rows = ctx.db.Query("SELECT id FROM accounts WHERE id = ?", {r.friendPlayerId});
  else if (!r.friendUsername.empty())
    rows = ctx.db.Query("SELECT id FROM accounts WHERE username_key = ?", {Lower(r.friendUsername)});
  else if (!r.friendEmail.empty())
    rows = ctx.db.Query("SELECT id FROM accounts WHERE email_key = ?", {Lower(r.friendEmail)});
  else rows = ctx.db.Query("SELECT id FROM accounts WHERE display_name = ?", {r.friendTitleDisplayName});
  if (rows.empty()) Fail(ErrorCode::AccountNotFound, "No player matches that friend.");
  // All four ways of searching end in the account id, so befriending oneself or a friend already
  // listed is caught whichever field was used.
  const std::string friendId = rows[0].Text(0);
  if (friendId == ctx.caller.accountId)
    Fail(ErrorCode::InvalidRequest, "A player cannot befriend himself.", {{"friend", "self"}});
  if (!ctx.db.Query("SELECT 1 FROM friends WHERE account_id = ? AND friend_id = ?", {ctx.caller.accountId, friendId}).empty())
    Fail(ErrorCode::UsersAlreadyFriends, "That player is a friend already.");
  // Numbers run per player: the first friend gets 1, and after 1, 2 and 5 comes 6. Gaps left by
  // removals do not disturb the order. No row is written for the other side.
  ctx.db.Exec(
      "INSERT INTO friends(account_id, friend_id, seq) "
      "VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM friends WHERE account_id = ?))",
      {ctx.caller.accountId, friendId, ctx.caller.accountId});
  return AddFriendResult{true};
}

nlohmann::json RemoveFriend(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<RemoveFriendRequest>(body);
  if (r.friendPlayerId.empty())
    Fail(ErrorCode::InvalidRequest, "Give the friend's player id.", {{"friendPlayerId", "missing"}});
  ctx.db.Exec("DELETE FROM friends WHERE account_id = ? AND friend_id = ?", {ctx.caller.accountId, r.friendPlayerId});
  return Empty{};
}

}  // namespace

// The second flag is true for the list, which just reads, and false for the two handlers that
// change rows.
void AddFriendOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpGetFriendsList, true, true, false, GetFriendsList});
  ops.push_back({kOpAddFriend, true, false, false, AddFriend});
  ops.push_back({kOpRemoveFriend, true, false, false, RemoveFriend});
}

}  // namespace kx::backend
