/*
 * Holds the rules for accounts, clans, join requests and chat, and keeps their data in the
 * database. Membership lives in the account row alone (clan, rank, joining time), so member counts
 * and trophy totals are computed from accounts when asked for. Methods load the acting account,
 * check what it may do, then write, with a transaction where several rows must change together.
 * Outcomes go back as result codes, while database failures throw. Some SQL spells ranks as 1 and
 * 2, which must agree with kLeader and kCoLeader.
 */
#include "apps/kxrealtime/realtime_state.h"

#include <algorithm>
#include <cctype>

#include "game/core/censor.h"

namespace kx::rtserver {
namespace {

constexpr std::size_t kClanNameMin = 3;
// Name and chat limits count bytes, so a letter that takes two bytes in UTF-8 counts twice.
constexpr std::size_t kClanNameMax = 24;
constexpr std::size_t kChatTextMax = 200;
constexpr std::size_t kAccountNameMax = 64;
constexpr std::int32_t kMaxMinTrophies = 5500;
constexpr std::int32_t kMaxPictureIndex = 255;

// AccountFrom reads these columns by position; change both together.
constexpr const char* kAccountColumns =
    "SELECT id, COALESCE(device, ''), secret, name, email, level, xp, diamonds, trophies, clan_id, clan_rank, "
    "clan_left_ms, roster FROM accounts ";

Account AccountFrom(const SqlRow& r) {
  Account a;
  a.id = r.Int(0);
  a.device = r.Text(1);
  a.secret = r.Text(2);
  a.name = r.Text(3);
  a.email = r.Text(4);
  a.level = static_cast<std::int32_t>(r.Int(5));
  a.xp = static_cast<std::int32_t>(r.Int(6));
  a.diamonds = static_cast<std::int32_t>(r.Int(7));
  a.trophies = static_cast<std::int32_t>(r.Int(8));
  a.clanID = r.Int(9);
  a.clanRank = static_cast<std::int32_t>(r.Int(10));
  a.clanLeftMs = r.Int(11);
  a.roster = r.Text(12);
  return a;
}

// How far a rank reaches: a member may act only on members of lower power.
int Power(std::int32_t rank) { return rank == kLeader ? 3 : rank == kCoLeader ? 2 : 1; }
bool MayManage(std::int32_t rank) { return rank == kLeader || rank == kCoLeader; }

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // may have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "0" (the default colour) or six hex digits, upper-cased; nothing for anything else.
std::optional<std::string> CleanColour(const std::string& text) {
  // The length check below would reject the one-character default, so it is let through first.
  if (text == "0") return text;
  if (text.size() != 6) return std::nullopt;
  std::string out;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// Orders a clan's members: leader, co-leaders, then members, each by the time they joined.
constexpr const char* kMemberOrder = " ORDER BY CASE clan_rank WHEN 1 THEN 0 WHEN 2 THEN 1 ELSE 2 END, clan_joined_ms, id";

// Callers append their filter and GROUP BY c.id, which the SUM needs to give one row per clan. The
// LEFT JOIN keeps a clan without accounts, with a total of 0. ClanFrom reads the columns by
// position.
constexpr const char* kClanTotals =
    "SELECT c.id, c.name, c.join_type, c.min_trophies, c.pattern, c.background, c.pattern_color, "
    "c.background_color, COALESCE(SUM(a.trophies), 0) AS total FROM clans c LEFT JOIN accounts a ON a.clan_id = c.id ";

ClanView ClanFrom(const SqlRow& r) {
  ClanView c;
  c.id = r.Int(0);
  c.name = r.Text(1);
  c.joinType = static_cast<std::int32_t>(r.Int(2));
  c.minTrophies = static_cast<std::int32_t>(r.Int(3));
  c.pattern = static_cast<std::int32_t>(r.Int(4));
  c.background = static_cast<std::int32_t>(r.Int(5));
  c.patternColor = r.Text(6);
  c.backgroundColor = r.Text(7);
  // The sum is 64-bit and could exceed the view's 32-bit field, so it stops at the limits instead
  // of wrapping. The clan's rank is not filled in here; that is left to OpenClan and Clans.
  c.trophies = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.Int(8), INT32_MIN, INT32_MAX));
  return c;
}

}  // namespace

std::string Trimmed(const std::string& text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), blank);
  // base() turns the reverse iterator into the position just after the last non-blank. For blank
  // text begin is the end and end is the beginning, so the test below gives an empty string.
  auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return begin < end ? std::string(begin, end) : std::string();
}

// db is kept by reference, as a Database cannot be copied, so it must outlive this object. nowMs
// supplies the current time for stored times and the join gap, in milliseconds.
RealtimeState::RealtimeState(Database& db, const Censor& censor, std::int64_t joinGapMs, std::function<std::int64_t()> nowMs)
    : db_(db), censor_(censor), joinGapMs_(joinGapMs), now_(std::move(nowMs)) {}

bool RealtimeState::Refused(const std::string& text) const { return censor_.Test(text); }

std::optional<Account> RealtimeState::AccountByDevice(const std::string& device) {
  auto rows = db_.Query(std::string(kAccountColumns) + "WHERE device = ?", {device});
  // The column is UNIQUE, so there is at most one row.
  if (rows.empty()) return std::nullopt;
  return AccountFrom(rows[0]);
}

std::optional<Account> RealtimeState::AccountById(std::int64_t id) {
  auto rows = db_.Query(std::string(kAccountColumns) + "WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return AccountFrom(rows[0]);
}

std::int64_t RealtimeState::CreateAccount(const std::string& device, const std::string& secretHash, const std::string& name) {
  std::string clean = Trimmed(name);
  // A name that is blank, too long or refused does not fail the creation; the account starts as
  // "User".
  if (clean.empty() || clean.size() > kAccountNameMax || Refused(clean)) clean = "User";
  Database::Transaction tx(db_);
  // The device column is UNIQUE, so the insert would fail while an older account holds the device.
  // That account is kept, with NULL for its device, which SQLite allows in any number of rows. The
  // transaction keeps the device from being detached without a new account to take it.
  db_.Exec("UPDATE accounts SET device = NULL WHERE device = ?", {device});
  db_.Exec("INSERT INTO accounts(device, secret, name, created_ms) VALUES(?, ?, ?, ?)", {device, secretHash, clean, now_()});
  const std::int64_t id = db_.LastInsertId();
  tx.Commit();
  return id;
}

void RealtimeState::SetSecret(std::int64_t account, const std::string& secretHash) {
  db_.Exec("UPDATE accounts SET secret = ? WHERE id = ?", {secretHash, account});
}

void RealtimeState::Migrate(std::int64_t account, const Migration& m) {
  Database::Transaction tx(db_);
  // Overwrites progress with the migrated values, raising a level below 1 to 1. The roster is
  // stored as given.
  db_.Exec(
      "UPDATE accounts SET level = ?, xp = ?, credits = ?, diamonds = ?, trophies = ?, laurels = ?, roster = ? "
      "WHERE id = ?",
      {std::int64_t{std::max(1, m.level)}, std::int64_t{m.xp}, std::int64_t{m.credits}, std::int64_t{m.diamonds},
       std::int64_t{m.trophies}, std::int64_t{m.laurels}, m.roster, account});
  // An unusable name is skipped and the account keeps its old one, while the rest of the migration
  // still goes through.
  if (std::string name = Trimmed(m.name); !name.empty() && name.size() <= kAccountNameMax && !Refused(name))
    db_.Exec("UPDATE accounts SET name = ? WHERE id = ?", {name, account});
  // Likewise, an email that another account holds, ignoring case, is skipped without an error.
  // Excluding the account itself lets a repeated migration store its own address again.
  if (std::string email = Trimmed(m.email);
      !email.empty() && db_.Query("SELECT 1 FROM accounts WHERE lower(email) = lower(?) AND id <> ?", {email, account}).empty())
    db_.Exec("UPDATE accounts SET email = ? WHERE id = ?", {email, account});
  tx.Commit();
}

void RealtimeState::StoreSaveCopy(std::int64_t account, const std::string& json) {
  db_.Exec("UPDATE accounts SET save_copy = ? WHERE id = ?", {json, account});
}

std::string RealtimeState::SaveCopy(std::int64_t account) {
  auto rows = db_.Query("SELECT save_copy FROM accounts WHERE id = ?", {account});
  // An unknown account looks the same as one without a stored copy.
  return rows.empty() ? std::string() : rows[0].Text(0);
}

std::int32_t RealtimeState::MembersOf(std::int64_t clanID) {
  return static_cast<std::int32_t>(db_.Query("SELECT COUNT(*) FROM accounts WHERE clan_id = ?", {clanID}).at(0).Int(0));
}

std::optional<ClanView> RealtimeState::OpenClan(std::int64_t viewer, std::int64_t clanID,
                                                const std::function<bool(std::int64_t)>& online) {
  // 0 asks for the viewer's own clan, and gives nothing when the viewer has none.
  if (clanID == 0) {
    auto a = AccountById(viewer);
    if (!a || a->clanID <= 0) return std::nullopt;
    clanID = a->clanID;
  }
  auto rows = db_.Query(std::string(kClanTotals) + "WHERE c.id = ? GROUP BY c.id", {clanID});
  if (rows.empty()) return std::nullopt;
  ClanView clan = ClanFrom(rows[0]);
  // One more than the number of clans with a higher total, so equal totals share a rank: totals of
  // 900, 700 and 700 rank 1, 2 and 2.
  clan.rank = 1 + static_cast<std::int32_t>(db_.Query("SELECT COUNT(*) FROM (SELECT COALESCE(SUM(a.trophies), 0) AS t FROM clans c "
                                                      "LEFT JOIN accounts a ON a.clan_id = c.id GROUP BY c.id) WHERE t > ?",
                                                      {std::int64_t{clan.trophies}})
                                                .at(0)
                                                .Int(0));
  auto members = db_.Query(
      std::string("SELECT id, name, level, xp, clan_rank, trophies FROM accounts WHERE clan_id = ?") + kMemberOrder, {clanID});
  for (const SqlRow& r : members) {
    MemberView& m = clan.members.emplace_back();
    m.id = r.Int(0);
    m.name = r.Text(1);
    m.level = static_cast<std::int32_t>(r.Int(2));
    m.xp = static_cast<std::int32_t>(r.Int(3));
    m.rank = static_cast<std::int32_t>(r.Int(4));
    m.trophies = static_cast<std::int32_t>(r.Int(5));
    // The new member is already in the list, so the first gets 1. PutClan sends this number.
    m.order = static_cast<std::int32_t>(clan.members.size());
    // An empty callback marks everyone offline.
    m.online = online && online(m.id);
    m.clanID = clanID;
  }
  return clan;
}

ClanPage RealtimeState::Clans(std::int32_t page) {
  ClanPage out;
  const std::int64_t total = db_.Query("SELECT COUNT(*) FROM clans").at(0).Int(0);
  // Rounds up: with 10 clans per page, 21 clans give (21 + 9) / 10 = 3 pages. No clans still count
  // as one empty page, which also keeps the clamp below valid, since its upper bound may not be
  // under 1.
  out.pagesCount = static_cast<std::int32_t>(std::max<std::int64_t>(1, (total + kClansPerPage - 1) / kClansPerPage));
  out.page = std::clamp(page, 1, out.pagesCount);
  const std::int64_t offset = std::int64_t{out.page - 1} * kClansPerPage;
  // The id breaks ties between equal totals, so a clan keeps a definite place and does not show up
  // on two pages.
  auto rows = db_.Query(std::string(kClanTotals) + "GROUP BY c.id ORDER BY total DESC, c.id LIMIT ? OFFSET ?",
                        {std::int64_t{kClansPerPage}, offset});
  for (const SqlRow& r : rows) {
    ClanView& c = out.clans.emplace_back(ClanFrom(r));
    // A running position: with 10 per page, the first clan on page 3 has offset 20 and rank 21.
    // Clans with equal totals get different numbers here, unlike in OpenClan.
    c.rank = static_cast<std::int32_t>(offset) + static_cast<std::int32_t>(out.clans.size());
  }
  return out;
}

std::int32_t RealtimeState::CanJoinAnother(const Account& a) const {
  if (a.clanID > 0) return kAlreadyInClan;
  // A stored 0 means no wait, which covers accounts that have not left a clan and those that were
  // kicked. The wait ends exactly at the leaving time plus the gap: with 24 hours, 86400000 ms
  // later is accepted.
  if (a.clanLeftMs > 0 && now_() < a.clanLeftMs + joinGapMs_) return kJoinGap;
  return kDone;
}

// Checks a clan form and writes the version to store into clean, with the name trimmed and colours
// normalised. Use clean only after kDone, since a failure can leave it partly filled. editing is
// the clan being changed, or 0 for a new one.
std::int32_t RealtimeState::CheckForm(std::int64_t /*account*/, const ClanForm& form, std::int64_t editing, ClanForm& clean) {
  clean = form;
  clean.name = Trimmed(form.name);
  if (clean.name.size() < kClanNameMin || clean.name.size() > kClanNameMax || Refused(clean.name)) return kTextRefused;
  // Names are unique regardless of case through the lower-cased key. Excluding the edited clan
  // lets it keep its name; ids start at 1, so 0 excludes none. A taken name gives the same code as
  // a refused one.
  if (!db_.Query("SELECT 1 FROM clans WHERE name_key = ? AND id <> ?", {Lower(clean.name), editing}).empty())
    return kTextRefused;
  auto pattern = CleanColour(form.patternColor);
  auto background = CleanColour(form.backgroundColor);
  if (!pattern || !background) return kFailed;
  clean.patternColor = *pattern;
  clean.backgroundColor = *background;
  if (form.minTrophies < 0 || form.minTrophies > kMaxMinTrophies) return kFailed;
  if (form.pattern < 0 || form.pattern > kMaxPictureIndex || form.background < 0 || form.background > kMaxPictureIndex)
    return kFailed;
  // The accepted values are the ones JoinTypeName tells apart.
  if (form.joinType < -1 || form.joinType > 1) return kFailed;
  return kDone;
}

// Callers wrap this in a transaction and have checked that the account is free to join. Its
// requests to every clan are dropped, so an account in a clan has none pending that another clan
// could accept.
void RealtimeState::AddMember(std::int64_t account, std::int64_t clanID, std::int32_t rank) {
  db_.Exec("UPDATE accounts SET clan_id = ?, clan_rank = ?, clan_joined_ms = ? WHERE id = ?",
           {clanID, std::int64_t{rank}, now_(), account});
  db_.Exec("DELETE FROM join_requests WHERE account_id = ?", {account});
}

std::int32_t RealtimeState::CreateClan(std::int64_t account, const ClanForm& form) {
  auto a = AccountById(account);
  if (!a) return kFailed;
  if (std::int32_t r = CanJoinAnother(*a); r != kDone) return r;
  ClanForm clean;
  if (std::int32_t r = CheckForm(account, form, 0, clean); r != kDone) return r;
  // Keeps a clan from being stored without its leader if the second step fails.
  Database::Transaction tx(db_);
  db_.Exec(
      "INSERT INTO clans(name, name_key, join_type, min_trophies, pattern, background, pattern_color, "
      "background_color, created_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {clean.name, Lower(clean.name), std::int64_t{clean.joinType}, std::int64_t{clean.minTrophies},
       std::int64_t{clean.pattern}, std::int64_t{clean.background}, clean.patternColor, clean.backgroundColor, now_()});
  // The new clan's id must be read before any other insert.
  AddMember(account, db_.LastInsertId(), kLeader);
  tx.Commit();
  return kDone;
}

std::int32_t RealtimeState::EditClan(std::int64_t account, const ClanForm& form) {
  auto a = AccountById(account);
  // The clan comes from the account, not the form, so a manager can change no clan but their own.
  if (!a || a->clanID <= 0 || !MayManage(a->clanRank)) return kNotPermitted;
  ClanForm clean;
  if (std::int32_t r = CheckForm(account, form, a->clanID, clean); r != kDone) return r;
  // A single statement needs no transaction. Current members stay, even below a raised trophy
  // minimum.
  db_.Exec(
      "UPDATE clans SET name = ?, name_key = ?, join_type = ?, min_trophies = ?, pattern = ?, background = ?, "
      "pattern_color = ?, background_color = ? WHERE id = ?",
      {clean.name, Lower(clean.name), std::int64_t{clean.joinType}, std::int64_t{clean.minTrophies},
       std::int64_t{clean.pattern}, std::int64_t{clean.background}, clean.patternColor, clean.backgroundColor, a->clanID});
  return kDone;
}

std::int32_t RealtimeState::JoinClan(std::int64_t account, std::int64_t clanID) {
  auto a = AccountById(account);
  if (!a) return kFailed;
  if (std::int32_t r = CanJoinAnother(*a); r != kDone) return r;
  auto rows = db_.Query("SELECT join_type, min_trophies FROM clans WHERE id = ?", {clanID});
  if (rows.empty()) return kFailed;
  const auto joinType = rows[0].Int(0);
  // The order of the checks decides which reason the player gets: closed, then too few trophies,
  // then full.
  if (joinType == -1) return kClanClosed;
  if (a->trophies < rows[0].Int(1)) return kTooFewTrophies;
  if (MembersOf(clanID) >= kClanMaxMembers) return kClanFull;
  if (joinType == 1) {
    // Asking again hits the UNIQUE pair of clan and account and is ignored, so the first request
    // keeps its id and time. The answer is the same both times.
    db_.Exec("INSERT OR IGNORE INTO join_requests(clan_id, account_id, time_ms) VALUES(?, ?, ?)", {clanID, account, now_()});
    return kRequestRecorded;
  }
  Database::Transaction tx(db_);
  AddMember(account, clanID, kMember);
  tx.Commit();
  return kDone;
}

// Shared by leaving and kicking; callers have checked that the account is in the clan. It opens
// its own transaction, so it must not be called inside another.
void RealtimeState::RemoveFromClan(std::int64_t account, std::int64_t clanID, bool leftByChoice) {
  Database::Transaction tx(db_);
  // Read before the update below sets it to 0; otherwise a departing leader would go unnoticed.
  auto rank = db_.Query("SELECT clan_rank FROM accounts WHERE id = ?", {account}).at(0).Int(0);
  // Done first, so neither the search for a successor nor the member count includes the one
  // leaving. A kick stores 0, which lets the player join another clan at once.
  db_.Exec("UPDATE accounts SET clan_id = 0, clan_rank = 0, clan_left_ms = ? WHERE id = ?",
           {leftByChoice ? now_() : std::int64_t{0}, account});
  if (rank == kLeader) {
    // The longest-serving co-leader takes over, or the longest-serving member if there is none. A
    // co-leader who joined at 500 goes before a member who joined at 100.
    auto next = db_.Query(
        "SELECT id FROM accounts WHERE clan_id = ? ORDER BY CASE clan_rank WHEN 2 THEN 0 ELSE 1 END, clan_joined_ms, id "
        "LIMIT 1",
        {clanID});
    if (!next.empty()) db_.Exec("UPDATE accounts SET clan_rank = 1 WHERE id = ?", {next[0].Int(0)});
  }
  // The last one out takes the clan along with its requests and chat. Clan ids are AUTOINCREMENT
  // and not handed out again, so an old id cannot lead to a newer clan.
  if (MembersOf(clanID) == 0) {
    db_.Exec("DELETE FROM clans WHERE id = ?", {clanID});
    db_.Exec("DELETE FROM join_requests WHERE clan_id = ?", {clanID});
    db_.Exec("DELETE FROM chat WHERE type = 2 AND clan_id = ?", {clanID});
  }
  tx.Commit();
}

std::int32_t RealtimeState::LeaveClan(std::int64_t account) {
  auto a = AccountById(account);
  if (!a || a->clanID <= 0) return kFailed;
  RemoveFromClan(account, a->clanID, true);
  return kDone;
}

std::vector<JoinRequestView> RealtimeState::JoinRequests(std::int64_t account) {
  std::vector<JoinRequestView> out;
  auto a = AccountById(account);
  // Any member may see the list; answering needs a managing rank, checked in RespondToJoin.
  if (!a || a->clanID <= 0) return out;
  auto rows = db_.Query(
      "SELECT r.id, r.account_id, a.name, a.level, a.trophies, r.time_ms FROM join_requests r "
      "JOIN accounts a ON a.id = r.account_id WHERE r.clan_id = ? ORDER BY r.id",
      {a->clanID});
  for (const SqlRow& r : rows)
    out.push_back({r.Int(0), r.Int(1), r.Text(2), static_cast<std::int32_t>(r.Int(3)),
                   static_cast<std::int32_t>(r.Int(4)), r.Int(5)});
  return out;
}

std::int32_t RealtimeState::RespondToJoin(std::int64_t account, std::int64_t requestID, bool accept) {
  auto a = AccountById(account);
  if (!a || a->clanID <= 0 || !MayManage(a->clanRank)) return kNotPermitted;
  // Matching the clan as well keeps a manager from answering another clan's request by its id.
  auto rows = db_.Query("SELECT account_id FROM join_requests WHERE id = ? AND clan_id = ?", {requestID, a->clanID});
  if (rows.empty()) return kFailed;
  const std::int64_t asker = rows[0].Int(0);
  if (!accept) {
    db_.Exec("DELETE FROM join_requests WHERE id = ?", {requestID});
    return kDone;
  }
  auto who = AccountById(asker);
  // The asker is gone or already in a clan, so the request has no further use and is removed.
  if (!who || who->clanID > 0) {
    db_.Exec("DELETE FROM join_requests WHERE id = ?", {requestID});
    return kAlreadyInClan;
  }
  // The request is kept, so it can be accepted once a place is free. The trophy minimum and join
  // gap were checked in JoinClan when the request was made and are not checked again.
  if (MembersOf(a->clanID) >= kClanMaxMembers) return kClanFull;
  Database::Transaction tx(db_);
  AddMember(asker, a->clanID, kMember);
  tx.Commit();
  return kDone;
}

std::int32_t RealtimeState::Kick(std::int64_t account, std::int64_t member) {
  auto a = AccountById(account);
  if (!a || a->clanID <= 0 || !MayManage(a->clanRank)) return kNotPermitted;
  auto m = AccountById(member);
  if (!m || m->clanID != a->clanID || m->id == a->id) return kFailed;
  // Power must be strictly lower: a leader (3) may remove a co-leader (2), and a co-leader may
  // remove a member (1) but not another co-leader.
  if (Power(m->clanRank) >= Power(a->clanRank)) return kNotPermitted;
  RemoveFromClan(member, a->clanID, false);
  return kDone;
}

std::vector<ChatRow> RealtimeState::Chats(std::int64_t account, std::int32_t type, std::int64_t afterID) {
  std::vector<ChatRow> out;
  // The global chat (type 1) is stored under clan 0, so both kinds can use the same query.
  std::int64_t room = 0;
  if (type == 2) {
    auto a = AccountById(account);
    if (!a || a->clanID <= 0) return out;
    room = a->clanID;
  } else if (type != 1) {
    return out;
  }
  // Takes the newest messages after afterID, and the loop below turns them oldest first. With a
  // limit of 50 and ids 1 to 100 after 0, the answer is 51 to 100, so a caller far behind misses
  // the older ones.
  auto rows = db_.Query(
      "SELECT id, account_id, clan_id, name, message, time_ms FROM chat WHERE type = ? AND clan_id = ? AND id > ? "
      "ORDER BY id DESC LIMIT ?",
      {std::int64_t{type}, room, afterID, std::int64_t{kChatAnswerMessages}});
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    out.push_back({it->Int(0), it->Int(1), it->Int(2), type, it->Text(3), it->Text(4), it->Int(5)});
  return out;
}

std::int32_t RealtimeState::SendChat(std::int64_t account, const std::string& text, std::int32_t type, std::int64_t clanID) {
  auto a = AccountById(account);
  if (!a) return kFailed;
  const std::string message = Trimmed(text);
  if (message.empty() || message.size() > kChatTextMax) return kFailed;
  std::int64_t room = 0;
  if (type == 2) {
    // The clan named by the caller must be the sender's current one, so a message sent just after
    // changing clans does not land in the new clan's chat.
    if (a->clanID <= 0 || clanID != a->clanID) return kNotPermitted;
    room = a->clanID;
  } else if (type != 1) {
    return kFailed;
  }
  if (Refused(message)) return kTextRefused;
  // The sender's name is copied into the row, so a later rename leaves old messages as they were.
  db_.Exec("INSERT INTO chat(type, clan_id, account_id, name, message, time_ms) VALUES(?, ?, ?, ?, ?, ?)",
           {std::int64_t{type}, room, account, a->name, message, now_()});
  // The counter runs across all rooms, and the fiftieth message trims just the room it was sent
  // to.
  if (++sentSincePrune_ >= 50) {
    sentSincePrune_ = 0;
    // Counting back from the newest, the row at offset kChatKeptMessages is the first one too
    // many; it and older rows go. Keeping 3 of ids 1 to 5, offset 3 finds id 2, and 3, 4 and 5
    // remain. A room with too few messages yields NULL, which matches no row.
    db_.Exec(
        "DELETE FROM chat WHERE id <= (SELECT id FROM chat WHERE type = ? AND clan_id = ? ORDER BY id DESC "
        "LIMIT 1 OFFSET ?) AND type = ? AND clan_id = ?",
        {std::int64_t{type}, room, std::int64_t{kChatKeptMessages}, std::int64_t{type}, room});
  }
  return kDone;
}

}  // namespace kx::rtserver
