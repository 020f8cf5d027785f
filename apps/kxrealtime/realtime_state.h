#pragma once
// The server's rules over its database: accounts, clans, join requests, kicks and the two
// chats. Every call runs on the server's one network thread; none touches a socket. Access is
// checked here: an account acts only on its own clan, with the rank the act needs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/kxrealtime/database.h"

namespace kx {
class Censor;
}

namespace kx::rtserver {

/// The int32 results of the clan and chat requests.
enum Result : std::int32_t {
  kFailed = 0,
  kDone = 1,
  kAlreadyInClan = 2,
  kJoinGap = 3,
  kNotEnoughResources = 4,  ///< never given: creating a clan is free here
  kClanFull = 5,
  kClanClosed = 6,
  kRequestRecorded = 7,
  kTooFewTrophies = 8,
  kTextRefused = 9,
  kNotPermitted = 10,
};

/// Clan ranks as the records carry them.
enum Rank : std::int32_t { kMember = 0, kLeader = 1, kCoLeader = 2 };

/// How many clan members, at most.
inline constexpr int kClanMaxMembers = 50;
/// Clans per page of the clan list.
inline constexpr int kClansPerPage = 20;
/// Messages one chat answer carries, at most (the newest).
inline constexpr int kChatAnswerMessages = 30;
/// Messages kept per chat room; older ones are removed.
inline constexpr int kChatKeptMessages = 500;

struct Account {
  std::int64_t id = 0;
  std::string device;
  std::string secret;  ///< the credential's Argon2id hash string
  std::string name;
  std::string email;
  std::int32_t level = 1, xp = 0, diamonds = 0, trophies = 0;
  std::int64_t clanID = 0;
  std::int32_t clanRank = kMember;
  std::int64_t clanLeftMs = 0;  ///< 0: never left a clan
  std::string roster;           ///< the roster list's XML as the migration sent it
};

struct MemberView {
  std::int64_t id = 0;
  std::string name;
  std::int32_t level = 1, xp = 0, rank = kMember, trophies = 0, order = 1;
  bool online = false;
  std::int64_t clanID = 0;
};

struct ClanView {
  std::int64_t id = 0;
  std::string name;
  std::int32_t joinType = 0, rank = 0, trophies = 0, minTrophies = 0, pattern = 0, background = 0;
  std::string patternColor, backgroundColor;
  std::vector<MemberView> members;
};

struct ClanPage {
  std::int32_t page = 1, pagesCount = 1;
  std::vector<ClanView> clans;
};

/// What the create and edit forms send.
struct ClanForm {
  std::string name;
  std::int32_t minTrophies = 0, pattern = 0, background = 0, joinType = 0;
  std::string patternColor, backgroundColor;
};

struct JoinRequestView {
  std::int64_t id = 0, accountID = 0;
  std::string name;
  std::int32_t level = 1, trophies = 0;
  std::int64_t timeMs = 0;
};

struct ChatRow {
  std::int64_t id = 0, accountID = 0, clanID = 0;
  std::int32_t type = 1;
  std::string name, message;
  std::int64_t timeMs = 0;
};

/// The progress a migration carries.
struct Migration {
  std::int32_t level = 0, xp = 0, credits = 0, diamonds = 0, trophies = 0, laurels = 0;
  std::string name, email, roster;
};

class RealtimeState {
 public:
  /// `nowMs`: the clock (Unix milliseconds); `joinGapMs`: the wait after leaving a clan.
  RealtimeState(Database& db, const Censor& censor, std::int64_t joinGapMs, std::function<std::int64_t()> nowMs);

  std::int64_t NowMs() const { return now_(); }

  std::optional<Account> AccountByDevice(const std::string& device);
  std::optional<Account> AccountById(std::int64_t id);
  /// A new account bound to `device` (the device's earlier account loses the binding).
  std::int64_t CreateAccount(const std::string& device, const std::string& secretHash, const std::string& name);
  /// Replaces the login credential's hash.
  void SetSecret(std::int64_t account, const std::string& secretHash);
  /// Takes the migrated progress (the e-mail only when no other account holds it).
  void Migrate(std::int64_t account, const Migration& m);
  /// Keeps the latest save copy.
  void StoreSaveCopy(std::int64_t account, const std::string& json);
  std::string SaveCopy(std::int64_t account);

  /// `clanID` 0: the viewer's own clan. `online` says whether an account is logged in now.
  std::optional<ClanView> OpenClan(std::int64_t viewer, std::int64_t clanID, const std::function<bool(std::int64_t)>& online);
  /// Page `page` (1-based; 0 is the first) of the clans, most trophies first.
  ClanPage Clans(std::int32_t page);
  std::int32_t CreateClan(std::int64_t account, const ClanForm& form);
  std::int32_t EditClan(std::int64_t account, const ClanForm& form);
  std::int32_t JoinClan(std::int64_t account, std::int64_t clanID);
  std::int32_t LeaveClan(std::int64_t account);
  /// The open requests of the account's clan, oldest first (empty outside a clan).
  std::vector<JoinRequestView> JoinRequests(std::int64_t account);
  std::int32_t RespondToJoin(std::int64_t account, std::int64_t requestID, bool accept);
  /// Removes `member` from the kicker's clan when the kicker outranks them.
  std::int32_t Kick(std::int64_t account, std::int64_t member);
  /// Messages of one chat newer than `afterID`, oldest first, at most the newest 30.
  std::vector<ChatRow> Chats(std::int64_t account, std::int32_t type, std::int64_t afterID);
  std::int32_t SendChat(std::int64_t account, const std::string& text, std::int32_t type, std::int64_t clanID);

 private:
  bool Refused(const std::string& text) const;
  std::int32_t MembersOf(std::int64_t clanID);
  void RemoveFromClan(std::int64_t account, std::int64_t clanID, bool leftByChoice);
  std::int32_t CheckForm(std::int64_t account, const ClanForm& form, std::int64_t editing, ClanForm& clean);
  std::int32_t CanJoinAnother(const Account& a) const;
  void AddMember(std::int64_t account, std::int64_t clanID, std::int32_t rank);

  Database& db_;
  const Censor& censor_;
  std::int64_t joinGapMs_;
  std::function<std::int64_t()> now_;
  int sentSincePrune_ = 0;
};

/// `text` without blanks at either end.
std::string Trimmed(const std::string& text);

}  // namespace kx::rtserver
