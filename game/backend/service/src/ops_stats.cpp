// Player statistics (the title's names only) and the leaderboards ranked on them: the top of a
// statistic, the window around a player, and that window among the player and his friends.
#include <algorithm>
#include <limits>
#include <set>

#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

// Exact, case-sensitive match against the configured list, so a title with its own statisticNames
// accepts those and no others.
void RequireStatistic(const Ctx& ctx, const std::string& name) {
  const auto& names = ctx.cfg.statisticNames;
  if (std::find(names.begin(), names.end(), name) == names.end())
    Fail(ErrorCode::StatisticNotFound, "The title has no statistic of that name.", {{"statisticName", "unknown"}});
}

// Around relies on the lower bound: a count of 0 would give an empty window without the player in
// it.
void CheckCount(std::int32_t count) {
  if (count < 1 || count > 100)
    Fail(ErrorCode::InvalidRequest, "The result count must be 1 to 100.", {{"maxResultsCount", "out of range"}});
}

// The raw JSON is checked before it is parsed into 32-bit fields. Entries of another shape are
// passed over here and left to ParseRequest.
nlohmann::json UpdatePlayerStatistics(Ctx& ctx, const nlohmann::json& body) {
  // Values are 32-bit: a larger number is refused rather than cut short.
  if (body.is_object() && body.contains("statistics") && body["statistics"].is_array())
    for (const auto& s : body["statistics"])
      if (s.is_object() && s.contains("value")) {
        const auto& v = s["value"];
        // The type test comes first, so strings and fractions such as 1.5 never reach the
        // conversions. The unsigned test covers numbers beyond the signed 64-bit range:
        // 18446744073709551615 converts to -1, which would pass both signed comparisons.
        bool fits = v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                    v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max() &&
                    !(v.is_number_unsigned() && v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max());
        if (!fits)
          Fail(ErrorCode::InvalidRequest, "A statistic value is not a 32-bit integer.",
               {{"statistics.value", "out of range"}});
      }
  auto r = ParseRequest<UpdatePlayerStatisticsRequest>(body);
  if (r.statistics.empty() || r.statistics.size() > 50)
    Fail(ErrorCode::InvalidRequest, "Give 1 to 50 statistics.", {{"statistics", "count"}});
  // Every name is checked before the first write, so one unknown name stops the request with no
  // row touched.
  for (const auto& s : r.statistics) RequireStatistic(ctx, s.statisticName);
  // The new value replaces the stored one, even when lower: 10 followed by 7 leaves 7. If a name
  // occurs twice in one request, the later entry wins. The time is renewed even when the value
  // stays the same, which moves the player behind others tied on it.
  for (const auto& s : r.statistics)
    ctx.db.Exec(
        "INSERT INTO stats(account_id, name, value, updated_ms) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(account_id, name) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms",
        {ctx.caller.accountId, s.statisticName, static_cast<std::int64_t>(s.value), ctx.now});
  return Empty{};
}

nlohmann::json GetPlayerStatistics(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetPlayerStatisticsRequest>(body);
  GetPlayerStatisticsResult out;
  for (const auto& row :
       ctx.db.Query("SELECT name, value FROM stats WHERE account_id = ? ORDER BY name", {ctx.caller.accountId})) {
    const auto& names = r.statisticNames;
    // An empty filter returns everything. Names that are unknown or have no row for the caller are
    // simply absent from the result, not an error or a 0.
    if (!names.empty() && std::find(names.begin(), names.end(), row.Text(0)) == names.end()) continue;
    out.statistics.push_back({row.Text(0), static_cast<std::int32_t>(row.Int(1))});
  }
  return out;
}

// Ties go to whoever reached the value first, then to the account id. That makes the order total,
// so pages read with different offsets agree on it. Readers take the columns by index: 0 id, 1
// value, 2 display name.
constexpr const char* kBoardQuery =
    "SELECT s.account_id, s.value, a.display_name FROM stats s JOIN accounts a ON a.id = s.account_id "
    "WHERE s.name = ? ORDER BY s.value DESC, s.updated_ms, s.account_id";

nlohmann::json GetLeaderboard(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetLeaderboardRequest>(body);
  RequireStatistic(ctx, r.statisticName);
  CheckCount(r.maxResultsCount);
  if (r.startPosition < 0)
    Fail(ErrorCode::InvalidRequest, "The start position must be 0 or more.", {{"startPosition", "negative"}});
  GetLeaderboardResult out;
  // Positions count from 0: start 20 with count 10 yields 20 to 29. A start past the end yields an
  // empty list.
  std::int32_t position = r.startPosition;
  for (const auto& row : ctx.db.Query(
           std::string(kBoardQuery) + " LIMIT ? OFFSET ?",
           {r.statisticName, static_cast<std::int64_t>(r.maxResultsCount), static_cast<std::int64_t>(r.startPosition)}))
    out.leaderboard.push_back({position++, row.Text(2), static_cast<std::int32_t>(row.Int(1)), row.Text(0)});
  return out;
}

/// The window of `count` entries of `board` (ranked) around `playerId`, who is always in it:
/// a player without the statistic stands in with 0, after everyone else at 0.
std::vector<LeaderboardEntry> Around(Ctx& ctx, std::vector<LeaderboardEntry> board, const std::string& playerId,
                                     std::int32_t count) {
  auto it = std::find_if(board.begin(), board.end(), [&](const auto& e) { return e.playerId == playerId; });
  if (it == board.end()) {
    auto rows = ctx.db.Query("SELECT display_name FROM accounts WHERE id = ?", {playerId});
    LeaderboardEntry self{0, rows.empty() ? std::string() : rows[0].Text(0), 0, playerId};
    // The board is in descending order, so the first negative value marks the end of the zeros: in
    // 5, 0, -3 the player lands at index 2. Without negatives he goes last. The iterator is
    // reassigned because insertion invalidates the old one.
    it = board.insert(std::find_if(board.begin(), board.end(), [](const auto& e) { return e.statValue < 0; }), self);
  }
  const auto n = static_cast<std::int64_t>(board.size());
  const auto at = static_cast<std::int64_t>(it - board.begin());
  // Centres the player, then shifts the window to stay on the board. With 10 entries and count 5,
  // index 4 gives 2 to 6, index 0 gives 0 to 4 and index 9 gives 5 to 9. An even count shows one
  // more entry below than above. The inner max keeps the upper bound from going negative when the
  // board is shorter than count.
  std::int64_t start = std::clamp<std::int64_t>(at - (count - 1) / 2, 0, std::max<std::int64_t>(0, n - count));
  std::vector<LeaderboardEntry> out;
  for (std::int64_t i = start; i < std::min<std::int64_t>(n, start + count); ++i) {
    // The rank is the index in the board passed in, so a friends board ranks among friends, not
    // globally.
    board[i].position = static_cast<std::int32_t>(i);
    out.push_back(board[i]);
  }
  return out;
}

// Loads the whole ranking without a limit; position stays 0 until Around fills it in.
std::vector<LeaderboardEntry> Board(Ctx& ctx, const std::string& statistic) {
  std::vector<LeaderboardEntry> board;
  for (const auto& row : ctx.db.Query(kBoardQuery, {statistic}))
    board.push_back({0, row.Text(2), static_cast<std::int32_t>(row.Int(1)), row.Text(0)});
  return board;
}

nlohmann::json GetLeaderboardAroundPlayer(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetLeaderboardAroundPlayerRequest>(body);
  RequireStatistic(ctx, r.statisticName);
  CheckCount(r.maxResultsCount);
  std::string player = r.playerId.empty() ? ctx.caller.accountId : r.playerId;
  RequireAccount(ctx, player);
  return GetLeaderboardResult{Around(ctx, Board(ctx, r.statisticName), player, r.maxResultsCount)};
}

nlohmann::json GetFriendLeaderboardAroundPlayer(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetFriendLeaderboardAroundPlayerRequest>(body);
  RequireStatistic(ctx, r.statisticName);
  CheckCount(r.maxResultsCount);
  std::string player = r.playerId.empty() ? ctx.caller.accountId : r.playerId;
  // Friends lists are private: only one's own board of friends.
  if (player != ctx.caller.accountId) Fail(ErrorCode::AccessDenied, "Only the player's own friends board can be read.");
  // Starts with the player himself, so that his own row survives the filter below.
  std::set<std::string> circle = {player};
  for (const auto& row : ctx.db.Query("SELECT friend_id FROM friends WHERE account_id = ?", {player}))
    circle.insert(row.Text(0));
  auto board = Board(ctx, r.statisticName);
  // Erasing keeps the remaining entries in ranked order, which Around depends on.
  std::erase_if(board, [&](const auto& e) { return !circle.count(e.playerId); });
  return GetLeaderboardResult{Around(ctx, std::move(board), player, r.maxResultsCount)};
}

}  // namespace

void AddStatisticsOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpUpdatePlayerStatistics, true, false, false, UpdatePlayerStatistics});
  ops.push_back({kOpGetPlayerStatistics, true, true, false, GetPlayerStatistics});
  ops.push_back({kOpGetLeaderboard, true, true, false, GetLeaderboard});
  ops.push_back({kOpGetLeaderboardAroundPlayer, true, true, false, GetLeaderboardAroundPlayer});
  ops.push_back({kOpGetFriendLeaderboardAroundPlayer, true, true, false, GetFriendLeaderboardAroundPlayer});
}

}  // namespace kx::backend
