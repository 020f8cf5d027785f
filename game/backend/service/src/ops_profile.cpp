// Account info, player profile, title display name, contact e-mail, title and user data, time.
#include "game/backend/service/src/crypto.h"
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

// The body is ignored: the account is the caller's own, which is why the e-mail addresses can be
// returned without a further check.
nlohmann::json GetAccountInfo(Ctx& ctx, const nlohmann::json&) {
  auto rows = ctx.db.Query("SELECT id, username, email, platform_email, display_name, created_ms FROM accounts WHERE id = ?",
                           {ctx.caller.accountId});
  if (rows.empty()) Fail(ErrorCode::AccountNotFound, "The account is gone.");
  const auto& a = rows[0];
  return GetAccountInfoResult{AccountInfo{a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Int(5)}};
}

// An empty playerId means the caller. The fields the constraints do not ask for keep their
// defaults, so an unset value in the answer may mean "not requested" as well as "not known".
nlohmann::json GetPlayerProfile(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetPlayerProfileRequest>(body);
  std::string id = r.playerId.empty() ? ctx.caller.accountId : r.playerId;
  auto rows = ctx.db.Query(
      "SELECT id, display_name, contact_email, contact_status, last_login_ms FROM accounts WHERE id = ?", {id});
  if (rows.empty()) Fail(ErrorCode::AccountNotFound, "There is no player with that id.");
  const auto& a = rows[0];
  PlayerProfile p;
  p.playerId = a.Text(0);
  if (r.profileConstraints.showDisplayName) p.displayName = a.Text(1);
  if (r.profileConstraints.showLastLogin) p.lastLoginUnixMs = a.Int(4);
  // Contact e-mails are private: only the player himself sees his.
  if (r.profileConstraints.showContactEmailAddresses && id == ctx.caller.accountId && !a.IsNull(2))
    p.contactEmails.push_back({a.Text(2), a.Text(3)});
  return GetPlayerProfileResult{p};
}

nlohmann::json UpdateUserTitleDisplayName(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<UpdateUserTitleDisplayNameRequest>(body);
  CheckText("displayName", r.displayName, 3, 25, ErrorCode::InvalidDisplayName);
  auto taken = ctx.db.Query("SELECT id FROM accounts WHERE display_name = ?", {r.displayName});
  // A row found under that name is a conflict just when it belongs to someone else, so sending
  // one's current name again succeeds.
  if (!taken.empty() && taken[0].Text(0) != ctx.caller.accountId)
    Fail(ErrorCode::NameNotAvailable, "That display name is in use.", {{"displayName", "in use"}});
  ctx.db.Exec("UPDATE accounts SET display_name = ? WHERE id = ?", {r.displayName, ctx.caller.accountId});
  return UpdateUserTitleDisplayNameResult{r.displayName};
}

nlohmann::json AddOrUpdateContactEmail(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<AddOrUpdateContactEmailRequest>(body);
  CheckEmail("emailAddress", r.emailAddress);
  auto rows = ctx.db.Query("SELECT contact_email, contact_status FROM accounts WHERE id = ?", {ctx.caller.accountId});
  // Giving the confirmed address again changes nothing and sends no mail; without this it would
  // fall back to pending. The same address still pending does go on, which gives the player a new
  // mail with a new token.
  if (!rows.empty() && rows[0].Text(0) == r.emailAddress && rows[0].Text(1) == kEmailConfirmed) return Empty{};
  ctx.db.Exec("UPDATE accounts SET contact_email = ?, contact_status = ? WHERE id = ?",
              {r.emailAddress, kEmailPending, ctx.caller.accountId});
  // Older verification mails of the account no longer count.
  ctx.db.Exec("UPDATE outbox SET done = 1 WHERE kind = 'verify-contact-email' AND account_id = ? AND done = 0",
              {ctx.caller.accountId});
  // Must come after the UPDATE above, which marks every open verification of the account as done
  // and would cancel this one too. At most the newest mail then remains open.
  ctx.db.Exec("INSERT INTO outbox(kind, address, account_id, token, created_ms) VALUES ('verify-contact-email', ?, ?, ?, ?)",
              {r.emailAddress, ctx.caller.accountId, RandomHex(16), ctx.now});
  return Empty{};
}

// No keys means the whole table, and the limit of 100 applies just to a list of keys. Unknown keys
// are left out of the result, and a key given twice yields one entry.
nlohmann::json GetTitleData(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetTitleDataRequest>(body);
  GetTitleDataResult out;
  if (r.keys.empty()) {
    for (const auto& row : ctx.db.Query("SELECT key, value FROM title_data")) out.data[row.Text(0)] = row.Text(1);
  } else {
    if (r.keys.size() > 100) Fail(ErrorCode::InvalidRequest, "At most 100 keys per request.", {{"keys", "too many"}});
    for (const auto& key : r.keys)
      for (const auto& row : ctx.db.Query("SELECT key, value FROM title_data WHERE key = ?", {key}))
        out.data[row.Text(0)] = row.Text(1);
  }
  return out;
}

nlohmann::json GetUserData(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetUserDataRequest>(body);
  // The caller's own id is accepted as well as an empty one; the queries below use the caller's id
  // in either case, never the one from the request.
  if (!r.playerId.empty() && r.playerId != ctx.caller.accountId)
    Fail(ErrorCode::AccessDenied, "Only the player's own user data can be read.");
  if (r.keys.size() > 100) Fail(ErrorCode::InvalidRequest, "At most 100 keys per request.", {{"keys", "too many"}});
  GetUserDataResult out;
  // Shared by both ways of reading, so each entry carries its value and the time of its last
  // update in the same form.
  auto add = [&](const std::vector<SqlRow>& rows) {
    for (const auto& row : rows) out.data[row.Text(0)] = {row.Text(1), row.Int(2)};
  };
  if (r.keys.empty())
    add(ctx.db.Query("SELECT key, value, updated_ms FROM user_data WHERE account_id = ?", {ctx.caller.accountId}));
  // Needs no else: with an empty key list this loop runs zero times, and with a filled one the
  // full query above was skipped.
  for (const auto& key : r.keys)
    add(ctx.db.Query("SELECT key, value, updated_ms FROM user_data WHERE account_id = ? AND key = ?",
                     {ctx.caller.accountId, key}));
  return out;
}

// Returns the request's own timestamp, the same clock value the other handlers compare expiry
// times with, so a client can measure its offset against those times.
nlohmann::json GetTime(Ctx& ctx, const nlohmann::json&) { return GetTimeResult{ctx.now}; }

}  // namespace

// The second flag is false for the two updates, which write to accounts, and true for the handlers
// that just read.
void AddProfileOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpGetAccountInfo, true, true, false, GetAccountInfo});
  ops.push_back({kOpGetPlayerProfile, true, true, false, GetPlayerProfile});
  ops.push_back({kOpUpdateUserTitleDisplayName, true, false, false, UpdateUserTitleDisplayName});
  ops.push_back({kOpAddOrUpdateContactEmail, true, false, false, AddOrUpdateContactEmail});
  ops.push_back({kOpGetTitleData, true, true, false, GetTitleData});
  ops.push_back({kOpGetUserData, true, true, false, GetUserData});
  ops.push_back({kOpGetTime, true, true, false, GetTime});
}

}  // namespace kx::backend
