#pragma once
// The request protocol of the realtime session: every request is a free-form packet whose
// first int32 is its id, and every answer echoes the id of its request. Builders make the
// request bodies; readers take an answer whose id has already been read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/player_data.h"
#include "game/realtime/packet.h"
#include "game/realtime/records.h"

namespace kx::realtime {

enum class RequestsID : std::int32_t {
  AUTH = 1,
  SYNC = 2,
  OPENCLAN = 3,
  GETCLANS = 4,
  JOINCLAN = 5,
  LEAVECLAN = 6,
  EDITCLAN = 7,
  CREATECLAN = 8,
  JOINREQUESTS = 9,
  JOINRESPONSE = 10,
  GETCHATS = 11,
  SENDCHAT = 12,
  SENDCODE = 13,
  CONFIRMCODE = 14,
  EMAILCODE = 15,
  EMAILCONFIRM = 16,
  LOGOUT = 17,
  KICKMEMBER = 18,
  BACKENDMIGRATE = 19,
  ADDRESOURCES = 20,
  TRAINPLAYER = 21,
  GETPLAYERDATAFILE = 22,
  SAVEPLAYERDATAFILE = 23,
  INSTANTTRAIN = 24,
  PREUPGRADE = 25
};

/// What the clan form sends to create or edit a clan.
struct ClanForm {
  std::string name;
  std::int32_t minTrophies = 0;
  std::int32_t pattern = 0;
  std::int32_t background = 0;
  std::string patternColor;
  std::string backgroundColor;
  Data::ClanJoinType joinType = Data::ClanJoinType::AnyoneCanJoin;
};

/// The player's backend account and progress as the migration sends them.
struct MigrationForm {
  std::string deviceID;
  std::int32_t currentLevel = 0;
  std::int32_t experiencePoints = 0;
  std::int32_t currentCredits = 0;
  std::int32_t currentDiamonds = 0;
  std::int32_t currentTrophies = 0;
  std::int32_t currentLaurels = 0;
  std::string userDisplayName;
  std::string email;
  std::string passwordMd5;  ///< the digest of the backend password, never the password
  std::vector<PlayerData> roster;
};

/// The body of a kick answer.
struct KickAnswer {
  std::int64_t memberID = 0;
  std::int32_t result = 0;
  std::string message;  ///< read only when `result` is -1
};

/// The answer that a code was mailed (SENDCODE, EMAILCODE).
struct CodeSentAnswer {
  std::int32_t result = 0;
  std::int32_t expirySeconds = 0;
};

/// The answer to a mailed code (CONFIRMCODE, EMAILCONFIRM).
struct CodeConfirmedAnswer {
  std::int32_t result = 0;
  std::string password;
};

namespace Requests {

/// Login: the device's identifier, then the stored password and username ("" when absent).
Packet Auth(const std::string& deviceID, const std::string& password, const std::string& username);
/// The periodic sync.
Packet Sync(const std::string& deviceID);
/// A clan's profile; 0 opens the player's own clan.
Packet OpenClan(std::int64_t clanID);
Packet GetClans();
Packet JoinClan(std::int64_t clanID);
Packet LeaveClan();
Packet CreateClan(const ClanForm& form);
Packet EditClan(const ClanForm& form);
Packet JoinRequests();
Packet JoinResponse(std::int64_t requestID, bool accept);
/// New messages of one chat after `newestID` (0: none held).
Packet GetChats(Data::ChatType type, std::int64_t newestID);
/// `clanID` is sent for the clan chat only (0 otherwise).
Packet SendChat(const std::string& text, Data::ChatType type, std::int64_t clanID);
Packet KickMember(std::int64_t memberID);
/// Throws Data::XmlError when the roster cannot be written.
Packet BackendMigrate(const MigrationForm& form);
/// The save copy as its JSON text.
Packet SavePlayerDataFile(const std::string& json);

// Answer readers. They throw PacketError for a short body and Data::XmlError for a record
// that does not read.

/// AUTH answer.
Data::InitializationData ReadAuthAnswer(Packet& answer);
/// SYNC answer.
Data::UserData ReadSyncAnswer(Packet& answer);
/// OPENCLAN answer: the clan, or nothing when the server found none.
std::optional<Data::Clan> ReadOpenClanAnswer(Packet& answer);
/// GETCLANS answer.
Data::ClansList ReadClansAnswer(Packet& answer);
/// JOINREQUESTS answer, in the server's order.
std::vector<Data::JoinRequest> ReadJoinRequestsAnswer(Packet& answer);
/// GETCHATS answer (the int32 after the list is read and dropped).
std::vector<Data::CharMessage> ReadChatsAnswer(Packet& answer);
/// The int32 result of JOINCLAN, LEAVECLAN, EDITCLAN, CREATECLAN, JOINRESPONSE and SENDCHAT.
std::int32_t ReadResult(Packet& answer);
/// KICKMEMBER answer.
KickAnswer ReadKickAnswer(Packet& answer);
/// SENDCODE and EMAILCODE answers.
CodeSentAnswer ReadCodeSentAnswer(Packet& answer);
/// CONFIRMCODE and EMAILCONFIRM answers.
CodeConfirmedAnswer ReadCodeConfirmedAnswer(Packet& answer);

}  // namespace Requests
}  // namespace kx::realtime
