// Logins, registration, username-and-password binding and the recovery mail.
#include <cmath>

#include "game/backend/service/src/crypto.h"
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

// The refusal text in CheckDeviceId spells out 128, so the two must change together.
constexpr std::size_t kMaxIdBytes = 128;

// Last step of the logins here. It writes the ticket, so it must run inside a write transaction:
// the one Handle opened or one from Ctx::Transaction.
nlohmann::json LoginAnswer(Ctx& ctx, const std::string& accountId, bool created) {
  LoginResult r;
  r.playerId = accountId;
  r.sessionTicket = IssueTicket(ctx, accountId);
  r.newlyCreated = created;
  r.entity = {EntityOfAccount(ctx, accountId), kTitlePlayerAccount};
  return r;
}

/// Login through a link (device id, custom id, platform account), creating the account when asked.
nlohmann::json LinkedLogin(Ctx& ctx, const char* kind, const std::string& externalId, bool create,
                           const std::string& platformEmail = {}) {
  // The kind is part of the key: the same id sent as "android" and as "custom" leads to two
  // different accounts.
  auto rows = ctx.db.Query("SELECT account_id FROM login_links WHERE kind = ? AND external_id = ?", {kind, externalId});
  if (!rows.empty()) {
    // Each platform login that brings an address refreshes the stored one; an empty address leaves
    // it alone.
    if (!platformEmail.empty())
      ctx.db.Exec("UPDATE accounts SET platform_email = ? WHERE id = ?", {platformEmail, rows[0].Text(0)});
    return LoginAnswer(ctx, rows[0].Text(0), false);
  }
  if (!create) Fail(ErrorCode::AccountNotFound, "No account is linked to that id.");
  std::string id = CreateAccount(ctx);
  ctx.db.Exec("INSERT INTO login_links(kind, external_id, account_id) VALUES (?, ?, ?)", {kind, externalId, id});
  if (!platformEmail.empty()) ctx.db.Exec("UPDATE accounts SET platform_email = ? WHERE id = ?", {platformEmail, id});
  return LoginAnswer(ctx, id, true);
}

// The limit counts bytes, not characters, and the details tell a missing id from an invalid one.
void CheckDeviceId(const char* field, const std::string& id) {
  if (id.empty() || id.size() > kMaxIdBytes || HasControl(id))
    Fail(ErrorCode::InvalidRequest, std::string("The ") + field + " must be 1 to 128 bytes without control characters.",
         {{field, id.empty() ? "missing" : "invalid"}});
}

nlohmann::json LoginWithAndroidDeviceId(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<LoginWithAndroidDeviceIdRequest>(body);
  CheckDeviceId("androidDeviceId", r.androidDeviceId);
  return LinkedLogin(ctx, "android", r.androidDeviceId, r.createAccount);
}

nlohmann::json LoginWithIosDeviceId(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<LoginWithIosDeviceIdRequest>(body);
  CheckDeviceId("deviceId", r.deviceId);
  return LinkedLogin(ctx, "ios", r.deviceId, r.createAccount);
}

nlohmann::json LoginWithCustomId(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<LoginWithCustomIdRequest>(body);
  CheckDeviceId("customId", r.customId);
  return LinkedLogin(ctx, "custom", r.customId, r.createAccount);
}

nlohmann::json LoginWithPlatformAccount(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<LoginWithPlatformAccountRequest>(body);
  if (!ctx.cfg.platformKey) Fail(ErrorCode::InvalidAuthCode, "Platform sign-in is not set up on this service.");
  auto claims = VerifyAuthCode(*ctx.cfg.platformKey, r.serverAuthCode, ctx.now);
  if (!claims) Fail(ErrorCode::InvalidAuthCode, "The server auth code is not valid or has expired.");
  // Single use: a second login with the same code is refused.
  if (!ctx.db.Query("SELECT 1 FROM used_auth_codes WHERE nonce = ?", {claims->nonce}).empty())
    Fail(ErrorCode::InvalidAuthCode, "The server auth code was used already.");
  // Shares the transaction with the login below. If LinkedLogin refuses because no account exists
  // and none may be created, the nonce is rolled back too, and the same code can be sent again
  // with createAccount set. The row is kept until the code's own expiry, after which Sweep may
  // delete it.
  ctx.db.Exec("INSERT INTO used_auth_codes(nonce, expires_ms) VALUES (?, ?)", {claims->nonce, claims->expiresUnixMs});
  return LinkedLogin(ctx, "platform", claims->platformAccountId, r.createAccount, claims->email);
}

// The password check runs outside the write transaction (hashing is slow); the transaction
// then records the outcome: a ticket, or one more failed attempt of the account.
nlohmann::json LoginWithEmailAddress(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<LoginWithEmailAddressRequest>(body);
  auto windowMs = static_cast<std::int64_t>(std::llround(ctx.cfg.failedLoginWindowSeconds * 1000));
  auto rows = ctx.db.Query(
      "SELECT id, password_hash, failed_logins, failed_window_ms FROM accounts WHERE email_key = ?", {Lower(r.email)});
  // One answer covers an unknown address, an account without a password and a wrong password.
  auto refuse = [] { Fail(ErrorCode::InvalidEmailOrPassword, "The e-mail address or the password is wrong."); };
  if (r.email.empty() || rows.empty() || rows[0].IsNull(1)) refuse();
  const std::string id = rows[0].Text(0);
  // The window runs from the first failure, not the latest. With a limit of 5 and a window of 300
  // s, failures starting at second 1000 lock the account, once five are reached, until second
  // 1300, when the comparison turns false.
  auto locked = [&](std::int64_t failures, std::int64_t windowStart) {
    return failures >= ctx.cfg.maxFailedLogins && ctx.now < windowStart + windowMs;
  };
  // Turns a locked account away before the costly hash; the transaction below repeats the test.
  if (locked(rows[0].Int(2), rows[0].Int(3)))
    Fail(ErrorCode::TooManyLoginAttempts, "Too many failed logins for this account; try again later.");
  bool ok = VerifyPassword(rows[0].Text(1), r.password);
  nlohmann::json answer;
  bool tooMany = false;
  ctx.Transaction([&] {
    // Read again because other attempts may have been recorded while the password was being
    // hashed. Without this, parallel guesses would all be judged by the old count.
    auto now = ctx.db.Query("SELECT failed_logins, failed_window_ms FROM accounts WHERE id = ?", {id});
    std::int64_t failures = now.empty() ? 0 : now[0].Int(0);
    std::int64_t windowStart = now.empty() ? 0 : now[0].Int(1);
    // Applies to a correct password as well, so a lock reached in the meantime still holds.
    if (locked(failures, windowStart)) {
      tooMany = true;
      return;
    }
    if (ok) {
      ctx.db.Exec("UPDATE accounts SET failed_logins = 0, failed_window_ms = 0 WHERE id = ?", {id});
      answer = LoginAnswer(ctx, id, false);
    } else if (ctx.now >= windowStart + windowMs) {
      // The old window has run out, so this failure opens a new one and counts as its first. After
      // a successful login the start is 0, which leads here with a present-day clock.
      ctx.db.Exec("UPDATE accounts SET failed_logins = 1, failed_window_ms = ? WHERE id = ?", {ctx.now, id});
    } else {
      ctx.db.Exec("UPDATE accounts SET failed_logins = failed_logins + 1 WHERE id = ?", {id});
    }
  });
  // Refusals are raised after the transaction, because an exception inside it would roll back the
  // failure just counted.
  if (tooMany) Fail(ErrorCode::TooManyLoginAttempts, "Too many failed logins for this account; try again later.");
  if (!ok) refuse();
  return answer;
}

void CheckPassword(const std::string& password) {
  // Measured in bytes: two euro signs take 6 bytes and pass, although they are two characters.
  if (password.size() < 6 || password.size() > 100)
    Fail(ErrorCode::InvalidPassword, "The password must be 6 to 100 bytes long.", {{"password", "wrong length"}});
}

void CheckUsername(const std::string& username) {
  CheckText("username", username, 3, 20, ErrorCode::InvalidUsername);
  // Tabs and line breaks were already refused by CheckText as control characters.
  if (username.find(' ') != std::string::npos)
    Fail(ErrorCode::InvalidUsername, "The username must not hold blanks.", {{"username", "blank"}});
}

void CheckDisplayName(const std::string& name) { CheckText("displayName", name, 3, 25, ErrorCode::InvalidDisplayName); }

void RequireFreeEmail(Ctx& ctx, const std::string& email) {
  if (!ctx.db.Query("SELECT 1 FROM accounts WHERE email_key = ?", {Lower(email)}).empty())
    Fail(ErrorCode::EmailAddressNotAvailable, "That e-mail address is in use.", {{"email", "in use"}});
}

// Like RequireFreeEmail, compares the folded key, so "Anna" and "anna" cannot both be taken. Both
// checks hold only if the caller writes in the same transaction.
void RequireFreeUsername(Ctx& ctx, const std::string& username) {
  if (!ctx.db.Query("SELECT 1 FROM accounts WHERE username_key = ?", {Lower(username)}).empty())
    Fail(ErrorCode::UsernameNotAvailable, "That username is in use.", {{"username", "in use"}});
}

nlohmann::json RegisterUser(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<RegisterUserRequest>(body);
  CheckEmail("email", r.email);
  CheckPassword(r.password);
  CheckUsername(r.username);
  CheckDisplayName(r.displayName);
  // Hashed before the transaction starts, so other writers do not wait for it. A name that turns
  // out to be taken costs one wasted hash.
  std::string hash = HashPassword(r.password, ctx.cfg.passwordCost);
  RegisterUserResult out;
  ctx.Transaction([&] {
    RequireFreeEmail(ctx, r.email);
    RequireFreeUsername(ctx, r.username);
    // Compared as typed, without Lower, unlike the e-mail address and the username.
    if (!ctx.db.Query("SELECT 1 FROM accounts WHERE display_name = ?", {r.displayName}).empty())
      Fail(ErrorCode::NameNotAvailable, "That display name is in use.", {{"displayName", "in use"}});
    std::string id = CreateAccount(ctx);
    ctx.db.Exec(
        "UPDATE accounts SET email = ?, email_key = ?, username = ?, username_key = ?, password_hash = ?, "
        "display_name = ? WHERE id = ?",
        {r.email, Lower(r.email), r.username, Lower(r.username), hash, r.displayName, id});
    out.playerId = id;
    out.sessionTicket = IssueTicket(ctx, id);
    out.username = r.username;
    out.displayName = r.displayName;
    out.entity = {EntityOfAccount(ctx, id), kTitlePlayerAccount};
  });
  return out;
}

// Binds a username, and optionally an e-mail address and a password, to the logged-in account.
// What is already set is not replaced. The checks and updates share one transaction, so a refusal
// leaves the account unchanged.
nlohmann::json AddUsernamePassword(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<AddUsernamePasswordRequest>(body);
  CheckUsername(r.username);
  if (!r.email.empty()) CheckEmail("email", r.email);
  if (!r.password.empty()) CheckPassword(r.password);
  std::string hash = r.password.empty() ? std::string() : HashPassword(r.password, ctx.cfg.passwordCost);
  ctx.Transaction([&] {
    auto rows = ctx.db.Query("SELECT username, email, password_hash FROM accounts WHERE id = ?", {ctx.caller.accountId});
    if (rows.empty()) Fail(ErrorCode::AccountNotFound, "The account is gone.");
    const auto& a = rows[0];
    if (!a.IsNull(0)) Fail(ErrorCode::AccountAlreadyLinked, "The account has a username already.");
    // Repeating the account's own address is allowed, even in other letter case; the stored
    // spelling is then kept, since the update below requires a NULL address.
    if (!r.email.empty() && !a.IsNull(1) && Lower(a.Text(1)) != Lower(r.email))
      Fail(ErrorCode::AccountAlreadyLinked, "The account has another e-mail address already.");
    if (!hash.empty() && !a.IsNull(2)) Fail(ErrorCode::AccountAlreadyLinked, "The account has a password already.");
    RequireFreeUsername(ctx, r.username);
    if (!r.email.empty() && a.IsNull(1)) {
      RequireFreeEmail(ctx, r.email);
      ctx.db.Exec("UPDATE accounts SET email = ?, email_key = ? WHERE id = ?", {r.email, Lower(r.email), ctx.caller.accountId});
    }
    ctx.db.Exec("UPDATE accounts SET username = ?, username_key = ? WHERE id = ?",
                {r.username, Lower(r.username), ctx.caller.accountId});
    if (!hash.empty()) ctx.db.Exec("UPDATE accounts SET password_hash = ? WHERE id = ?", {hash, ctx.caller.accountId});
  });
  return AddUsernamePasswordResult{r.username};
}

nlohmann::json SendAccountRecoveryEmail(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<SendAccountRecoveryEmailRequest>(body);
  CheckEmail("email", r.email);
  auto rows = ctx.db.Query("SELECT id, email FROM accounts WHERE email_key = ?", {Lower(r.email)});
  // Queues a message without sending it, addressed to the stored spelling rather than the one
  // typed. An unknown address queues nothing but gets the same empty answer.
  if (!rows.empty())
    ctx.db.Exec("INSERT INTO outbox(kind, address, account_id, token, created_ms) VALUES ('account-recovery', ?, ?, NULL, ?)",
                {rows[0].Text(1), rows[0].Text(0), ctx.now});
  return Empty{};
}

}  // namespace

// The three flags are needsTicket, readOnly and ownTransaction. The operations that hash or verify
// a password set the last one and call Ctx::Transaction themselves; the others rely on the
// transaction from Handle. None is read-only, since even a login writes a ticket.
void AddAccountOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpLoginWithPlatformAccount, false, false, false, LoginWithPlatformAccount});
  ops.push_back({kOpLoginWithEmailAddress, false, false, true, LoginWithEmailAddress});
  ops.push_back({kOpLoginWithAndroidDeviceId, false, false, false, LoginWithAndroidDeviceId});
  ops.push_back({kOpLoginWithIosDeviceId, false, false, false, LoginWithIosDeviceId});
  ops.push_back({kOpLoginWithCustomId, false, false, false, LoginWithCustomId});
  ops.push_back({kOpRegisterUser, false, false, true, RegisterUser});
  ops.push_back({kOpAddUsernamePassword, true, false, true, AddUsernamePassword});
  ops.push_back({kOpSendAccountRecoveryEmail, false, false, false, SendAccountRecoveryEmail});
}

}  // namespace kx::backend
