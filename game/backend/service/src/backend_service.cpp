// The dispatcher: finds the operation, checks the ticket, runs it in one transaction and turns
// every failure into the one error form.
#include "game/backend/service/backend_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "game/backend/service/src/crypto.h"
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

const std::vector<std::string>& DefaultStatisticNames() {
  static const std::vector<std::string> names = {"Level",
                                                 "Trophies",
                                                 "Points For",
                                                 "Touchdowns",
                                                 "Longest Field Goal",
                                                 "Passing Yards In A Game",
                                                 "Rushing Yards In A Game",
                                                 "Experience",
                                                 "Online Games Won",
                                                 "Interceptions Thrown",
                                                 "Online Games Played",
                                                 "Points Allowed",
                                                 "Interceptions Gained",
                                                 "Field Goals Made",
                                                 "Field Goals Attempted"};
  return names;
}

namespace {

// Built once on first use, which the language makes thread-safe for a local static. The list is
// not changed afterwards, so the pointers FindOperation hands out stay valid.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = [] {
    std::vector<Operation> v;
    AddAccountOperations(v);
    AddProfileOperations(v);
    AddStatisticsOperations(v);
    AddFriendOperations(v);
    AddFileOperations(v);
    AddGroupOperations(v);
    // FindOperation does a binary search, so the list must be sorted by the same comparison that
    // is used there.
    std::sort(v.begin(), v.end(),
              [](const Operation& a, const Operation& b) { return std::string_view(a.name) < std::string_view(b.name); });
    return v;
  }();
  return ops;
}

const Operation* FindOperation(std::string_view name) {
  const auto& ops = Operations();
  auto it = std::lower_bound(ops.begin(), ops.end(), name,
                             [](const Operation& o, std::string_view n) { return std::string_view(o.name) < n; });
  // lower_bound gives the first name not less than the one asked for, which may be another
  // operation or the end, hence both tests. Null means the operation is unknown.
  return it != ops.end() && it->name == name ? &*it : nullptr;
}

// Number of retries after the first run, so a request runs at most 25 times. The pauses add up to
// less than 639 ms: 1 + 2 + 4 + 8 + 16 for attempts 0 to 4, then 19 times 32.
constexpr int kBusyAttempts = 24;
// Counted over requests that commit in the transaction Handle opens; operations with
// ownTransaction do not advance the counter.
constexpr unsigned kSweepEvery = 256;

/// Up to 1 ms times 2^attempt (at most 32 ms), a random part of it.
long RetryPauseMicros(int attempt) {
  // A generator per thread needs no lock, and separate seeding keeps colliding threads from
  // drawing the same series of pauses.
  thread_local std::minstd_rand rng(std::random_device{}());
  // The shift stops at 5: attempt 0 gives a cap of 1000 microseconds, attempt 3 gives 8000,
  // attempt 5 and later give 32000. The remainder below then yields 0 to cap - 1.
  long cap = 1000L << std::min(attempt, 5);
  return static_cast<long>(rng() % static_cast<unsigned long>(cap));
}

// Resolves a ticket to its player through the digest, because IssueTicket stores no plain ticket.
// A ticket whose expires_ms equals now is refused, which matches Sweep deleting rows with
// expires_ms <= now.
Caller CheckTicket(StoreSession& db, const std::string& ticket, std::int64_t now) {
  // Tickets from IssueTicket are 64 characters long, so the limit turns away oversized input
  // before it is hashed and looked up.
  if (ticket.empty() || ticket.size() > 256) Fail(ErrorCode::NotLoggedIn, "This request needs a logged-in player.");
  auto rows = db.Query(
      "SELECT a.id, a.entity_id FROM sessions s JOIN accounts a ON a.id = s.account_id "
      "WHERE s.ticket_hash = ? AND s.expires_ms > ?",
      {TokenDigest(ticket), now});
  if (rows.empty()) Fail(ErrorCode::NotLoggedIn, "The session ticket is unknown or has expired; log in again.");
  return Caller{rows[0].Text(0), rows[0].Text(1)};
}

/// Rolls back unless committed.
class TxGuard {
 public:
  // If Begin throws, the object was not constructed and its destructor does not run, so there is
  // no rollback for a transaction that did not start.
  TxGuard(StoreSession& db, bool write) : db_(db) { db_.Begin(write); }
  ~TxGuard() {
    if (!done_) db_.Rollback();
  }
  void Commit() {
    db_.Commit();
    // Set after Commit has returned; when Commit throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  StoreSession& db_;
  bool done_ = false;
};

}  // namespace

// For handlers with ownTransaction; the others already run inside the transaction Handle opened.
// An exception from work undoes its writes, but an early return commits what was done so far. A
// refusal whose writes must last therefore has to be raised after this call, as
// LoginWithEmailAddress does.
void Ctx::Transaction(const std::function<void()>& work) {
  TxGuard tx(db, true);
  work();
  tx.Commit();
}

BackendService::BackendService(ServiceSettings settings, std::unique_ptr<Store> store)
    : settings_(std::move(settings)), store_(std::move(store)) {}

BackendService::~BackendService() = default;

// Prepares the database before the service is handed out: one session sweeps expired rows and
// fills in default title data, then becomes the first in the pool. An exception on the way gives
// null, with its text in error when the caller passed one.
std::unique_ptr<BackendService> BackendService::Open(ServiceSettings settings, std::string* error) {
  try {
    InitCrypto();
    // The store is opened from settings before the next statement moves them into the service.
    auto store = settings.databaseUrl.empty() ? OpenSqliteStore(settings.databaseFile)
                                              : OpenPostgresStore(settings.databaseUrl);
    std::unique_ptr<BackendService> s(new BackendService(std::move(settings), std::move(store)));
    auto db = s->TakeSession();
    s->Sweep(*db);
    // DO NOTHING keeps a value that is already stored, so one changed through SetTitleData
    // survives the next start.
    for (const auto& [key, value] : s->settings_.defaultTitleData)
      db->Exec("INSERT INTO title_data(key, value) VALUES (?, ?) ON CONFLICT(key) DO NOTHING", {key, value});
    s->ReturnSession(std::move(db));
    return s;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

// Time source for ticket expiry, login windows and sweeps alike. A clock in the settings replaces
// the system clock for all of them, so they shift together.
std::int64_t BackendService::NowMs() const {
  UtcTime t = settings_.clock ? settings_.clock->UtcNow() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Gives the caller sole ownership of a session, the most recently returned one first. Connect runs
// outside the lock so that opening a connection does not hold up threads using the pool.
std::unique_ptr<StoreSession> BackendService::TakeSession() {
  {
    std::lock_guard lock(poolMutex_);
    if (!pool_.empty()) {
      auto s = std::move(pool_.back());
      pool_.pop_back();
      return s;
    }
  }
  return store_->Connect();
}

void BackendService::ReturnSession(std::unique_ptr<StoreSession> s) {
  // Ends a transaction an error may have left open, before another request gets the session. It
  // also runs after a commit, so Rollback has to accept a session without an open transaction.
  s->Rollback();
  std::lock_guard lock(poolMutex_);
  // This limits idle sessions, not those in use: 40 simultaneous requests may hold 40 sessions, of
  // which 32 are kept afterwards and the rest destroyed.
  if (pool_.size() < 32) pool_.push_back(std::move(s));
}

Reply BackendService::Handle(std::string_view operation, const nlohmann::json& request, const std::string& ticket) {
  const Operation* op = FindOperation(operation);
  if (!op) return Failure(MakeError(ErrorCode::UnknownOperation, "There is no such operation."));
  auto db = TakeSession();
  // Declared outside the loop, so retries reuse one session and it goes back to the pool whichever
  // return ends the request.
  struct Return {
    BackendService* s;
    std::unique_ptr<StoreSession>* db;
    ~Return() { s->ReturnSession(std::move(*db)); }
  } giveBack{this, &db};
  for (int attempt = 0;; ++attempt) {
    try {
      // A new context for each attempt brings a fresh time and an empty caller, so nothing is
      // carried over from a run that was rolled back.
      Ctx ctx{*this, settings_, *db, NowMs(), {}};
      // These handlers open their transaction themselves through Ctx::Transaction, so that slow
      // work such as password hashing can stay outside it. The ticket check is outside it too.
      if (op->ownTransaction) {
        if (op->needsTicket) ctx.caller = CheckTicket(*db, ticket, ctx.now);
        return Success(op->handler(ctx, request));
      }
      // An exception destroys tx before a catch block runs, so the rollback is done before a
      // failure is answered or the pause for a retry begins.
      TxGuard tx(*db, !op->readOnly);
      if (op->needsTicket) ctx.caller = CheckTicket(*db, ticket, ctx.now);
      nlohmann::json data = op->handler(ctx, request);
      tx.Commit();
      // Comes after the commit, so the deletions are not part of the request's transaction.
      if (++requests_ % kSweepEvery == 0) Sweep(*db);
      return Success(std::move(data));
    } catch (const ServiceFailure& f) {
      return Failure(f.error);
    } catch (const StoreError& e) {
      // Conflicts between servers are resolved by running the loser again, after a short pause
      // that grows, so two requests that keep colliding fall out of step.
      if (e.busy() && attempt < kBusyAttempts) {
        std::this_thread::sleep_for(std::chrono::microseconds(RetryPauseMicros(attempt)));
        continue;
      }
      // The cause goes to the log, while the client gets a general message without database text.
      LogError(std::string("backend service: ") + op->name + ": " + e.what());
      return Failure(MakeError(ErrorCode::InternalError, "The service could not complete the request."));
    } catch (const std::exception& e) {
      LogError(std::string("backend service: ") + op->name + ": " + e.what());
      return Failure(MakeError(ErrorCode::InternalError, "The service could not complete the request."));
    }
  }
}

// Expired tickets, addresses and used auth codes are never taken (every lookup checks the
// expiry); they are deleted now and then, each in a statement of its own, so no request's
// transaction reads the whole expiry range (on PostgreSQL every request would conflict with
// every other over it).
void BackendService::Sweep(StoreSession& db) {
  std::int64_t now = NowMs();
  // A StoreError is logged and swallowed, so the request that happened to trigger the sweep still
  // gets its answer and Open still succeeds. Rows left behind wait for a later sweep.
  try {
    db.Exec("DELETE FROM sessions WHERE expires_ms <= ?", {now});
    db.Exec("DELETE FROM downloads WHERE expires_ms <= ?", {now});
    db.Exec("DELETE FROM used_auth_codes WHERE expires_ms <= ?", {now});
  } catch (const StoreError& e) {
    db.Rollback();
    LogWarning(std::string("backend service: sweeping expired rows: ") + e.what());
  }
}

Reply BackendService::HandleText(std::string_view operation, std::string_view body, const std::string& ticket) {
  // An empty body counts as an empty object. With exceptions switched off the parser reports bad
  // input as a discarded value, which is tested next.
  nlohmann::json request = nlohmann::json::parse(body.empty() ? std::string_view("{}") : body, nullptr, false);
  if (request.is_discarded())
    return Failure(MakeError(ErrorCode::InvalidRequest, "The request body is not valid JSON (UTF-8)."));
  return Handle(operation, request, ticket);
}

// --- admin ------------------------------------------------------------------------------------

bool BackendService::ConfirmContactEmail(std::string_view address, std::string* error) {
  auto db = TakeSession();
  bool found = false;
  try {
    TxGuard tx(*db, true);
    auto rows = db->Query("SELECT id, account_id FROM outbox WHERE kind = 'verify-contact-email' AND address = ? AND done = 0",
                          {std::string(address)});
    for (const auto& r : rows) {
      // The contact_email condition passes over a message for an address the account has since
      // changed; such a message does not set found but is still marked done. An address pending
      // for two accounts is confirmed for both.
      found |= db->Exec("UPDATE accounts SET contact_status = ? WHERE id = ? AND contact_email = ?",
                        {kEmailConfirmed, r.Text(1), std::string(address)}) > 0;
      db->Exec("UPDATE outbox SET done = 1 WHERE id = ?", {r.Int(0)});
    }
    tx.Commit();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    ReturnSession(std::move(db));
    return false;
  }
  ReturnSession(std::move(db));
  if (!found && error) *error = "no pending verification for that address";
  return found;
}

bool BackendService::SetTitleData(std::string_view key, std::string_view value, std::string* error) {
  auto db = TakeSession();
  try {
    // Overwrites a stored value, unlike the defaults written in Open.
    db->Exec("INSERT INTO title_data(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
             {std::string(key), std::string(value)});
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    ReturnSession(std::move(db));
    return false;
  }
  ReturnSession(std::move(db));
  return true;
}

bool BackendService::SetUserData(std::string_view playerId, std::string_view key, std::string_view value, std::string* error) {
  auto db = TakeSession();
  bool ok = false;
  try {
    TxGuard tx(*db, true);
    // Checked in the same transaction as the insert, so both work on one state of the accounts
    // table. An unknown id writes nothing.
    if (!db->Query("SELECT 1 FROM accounts WHERE id = ?", {std::string(playerId)}).empty()) {
      db->Exec(
          "INSERT INTO user_data(account_id, key, value, updated_ms) VALUES (?, ?, ?, ?) "
          "ON CONFLICT(account_id, key) DO UPDATE SET value = excluded.value, updated_ms = excluded.updated_ms",
          {std::string(playerId), std::string(key), std::string(value), NowMs()});
      ok = true;
    } else if (error) {
      *error = "no account with that id";
    }
    tx.Commit();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  ReturnSession(std::move(db));
  return ok;
}

std::vector<AccountSummary> BackendService::ListAccounts() {
  auto db = TakeSession();
  std::vector<AccountSummary> out;
  // The id breaks ties between accounts created in the same millisecond. Columns are read by
  // position, so the select list and the indices below must change together.
  for (const auto& r : db->Query("SELECT id, entity_id, username, email, display_name, contact_email, contact_status, created_ms "
                                 "FROM accounts ORDER BY created_ms, id"))
    out.push_back({r.Text(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5), r.Text(6), r.Int(7)});
  ReturnSession(std::move(db));
  return out;
}

std::vector<OutboxMessage> BackendService::Outbox() {
  auto db = TakeSession();
  std::vector<OutboxMessage> out;
  for (const auto& r : db->Query("SELECT id, kind, address, account_id, done FROM outbox ORDER BY id"))
    out.push_back({r.Int(0), r.Text(1), r.Text(2), r.Text(3), r.Int(4) != 0});
  ReturnSession(std::move(db));
  return out;
}

// --- shared helpers -------------------------------------------------------------------------

std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). For "é", bytes C3
  // A9, C3 counts and A9 does not, giving 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool HasControl(std::string_view text) {
  // The parameter must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be
  // negative and pass for control characters.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Folds ASCII letters alone and ignores the locale; "É" and "é" stay different. The results are
// stored as email_key and username_key, so a change here would no longer match existing rows.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void CheckText(std::string_view field, std::string_view value, std::size_t min, std::size_t max, ErrorCode code) {
  // Both limits are inclusive and count code points, not bytes.
  std::size_t n = CodePoints(value);
  if (n < min || n > max)
    Fail(code, "The " + std::string(field) + " must be " + std::to_string(min) + " to " + std::to_string(max) + " characters long.",
         {{std::string(field), "length " + std::to_string(n)}});
  if (HasControl(value))
    Fail(code, "The " + std::string(field) + " holds a control character.", {{std::string(field), "control character"}});
}

void CheckEmail(std::string_view field, std::string_view value) {
  auto at = value.find('@');
  bool ok = value.size() >= 3 && value.size() <= 254 && at != std::string_view::npos && at > 0 &&
            value.find('@', at + 1) == std::string_view::npos && value.find('.', at + 2) != std::string_view::npos &&
            value.back() != '.' && !HasControl(value) && value.find(' ') == std::string_view::npos;
  if (!ok)
    Fail(ErrorCode::InvalidEmailAddress, "That is not an e-mail address.", {{std::string(field), "not an e-mail address"}});
}

void RequireAccount(Ctx& ctx, const std::string& accountId) {
  if (accountId.empty() || ctx.db.Query("SELECT 1 FROM accounts WHERE id = ?", {accountId}).empty())
    Fail(ErrorCode::AccountNotFound, "There is no player with that id.");
}

// Needs an operation with needsTicket, since CheckTicket is what fills in the caller. An empty
// type is accepted as meaning a title player account.
void RequireOwnEntity(const Ctx& ctx, const EntityKey& key) {
  if (!key.type.empty() && key.type != kTitlePlayerAccount)
    Fail(ErrorCode::InvalidRequest, "The entity must be a title player account.",
         {{"entity.type", "not title_player_account"}});
  if (key.id != ctx.caller.entityId) Fail(ErrorCode::AccessDenied, "That entity is not the logged-in player's.");
}

// Unlike RequireOwnEntity this accepts another player's entity, so a caller that must limit access
// has to check that itself.
std::string AccountOfEntity(Ctx& ctx, const EntityKey& key) {
  if (!key.type.empty() && key.type != kTitlePlayerAccount)
    Fail(ErrorCode::InvalidRequest, "The entity must be a title player account.",
         {{"entity.type", "not title_player_account"}});
  auto rows = ctx.db.Query("SELECT id FROM accounts WHERE entity_id = ?", {key.id});
  if (rows.empty()) Fail(ErrorCode::AccountNotFound, "There is no player with that entity id.");
  return rows[0].Text(0);
}

std::string EntityOfAccount(Ctx& ctx, const std::string& accountId) {
  auto rows = ctx.db.Query("SELECT entity_id FROM accounts WHERE id = ?", {accountId});
  // An unknown account gives an empty string here instead of a failure.
  return rows.empty() ? std::string() : rows[0].Text(0);
}

// Returns the sole plain copy of the ticket; the table keeps its digest, so it cannot be read back
// later. Earlier tickets of the account stay valid until they expire.
std::string IssueTicket(Ctx& ctx, const std::string& accountId) {
  std::string ticket = RandomHex(32);
  // The lifetime may be fractional: 1.5 seconds become 1500 ms.
  auto expires = ctx.now + static_cast<std::int64_t>(std::llround(ctx.cfg.ticketLifetimeSeconds * 1000));
  ctx.db.Exec("INSERT INTO sessions(ticket_hash, account_id, expires_ms) VALUES (?, ?, ?)",
              {TokenDigest(ticket), accountId, expires});
  ctx.db.Exec("UPDATE accounts SET last_login_ms = ? WHERE id = ?", {ctx.now, accountId});
  return ticket;
}

std::string CreateAccount(Ctx& ctx) {
  // The first four hex digits are unique: the game shows them and names the device file by them.
  std::string prefix;
  // Two random bytes give 65,536 prefixes, so a few tries normally suffice. With 65,000 taken, all
  // 64 tries miss about 59 % of the time, and the search below takes over. The caller's write
  // transaction has to cover both the check and the insert.
  for (int i = 0; i < 64 && prefix.empty(); ++i) {
    std::string p = RandomHex(2);
    if (ctx.db.Query("SELECT 1 FROM accounts WHERE id_prefix = ?", {p}).empty()) prefix = p;
  }
  if (prefix.empty()) {  // nearly full: take the lowest free prefix
    // One flag per prefix, indexed by its value: "00ff" marks entry 255.
    std::vector<bool> used(65536);
    for (const auto& r : ctx.db.Query("SELECT id_prefix FROM accounts"))
      used[std::stoul(r.Text(0), nullptr, 16)] = true;
    auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) Fail(ErrorCode::InternalError, "The service has no account ids left.");
    char buf[5];
    // Padded to four lower-case digits to match RandomHex(2), so 10 becomes "000a"; the fifth byte
    // holds the terminator.
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(free - used.begin()));
    prefix = buf;
  }
  // Four prefix digits and twelve random ones make 16. The entity id is drawn separately and does
  // not reveal the account id.
  std::string id = prefix + RandomHex(6);
  std::string entity = RandomHex(8);
  ctx.db.Exec("INSERT INTO accounts(id, id_prefix, entity_id, created_ms) VALUES (?, ?, ?, ?)", {id, prefix, entity, ctx.now});
  return id;
}

}  // namespace kx::backend
