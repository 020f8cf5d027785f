#pragma once
// The realtime server's records as they travel inside free-form packets. Fields are public and
// their order is the order of the XML elements (record_xml.h).
#include <cstdint>
#include <vector>
#include <string>

#include "game/core/date_time.h"
#include "game/core/enums.h"

namespace kx::realtime::Data {

inline constexpr std::int32_t clanMaxMembers = 50;
inline constexpr std::int32_t clansPerPage = 20;
inline constexpr std::int32_t clanNameMinLength = 3;
inline constexpr std::int32_t clanJoinTimeGapHours = 24;
inline constexpr std::int32_t clanCreatePrice = 40000;
inline constexpr std::int32_t clanRanksWithEditPermission[] = {1, 2};
inline constexpr std::int32_t clanRanksWithWarPermission[] = {1, 2};
inline constexpr std::int32_t clanRanksWithKickMembersPermission[] = {1, 2};
inline constexpr std::int32_t clanRanksWithAcceptJoinRequstsPermission[] = {1, 2};
inline constexpr std::int32_t globalChatArchiveMaxMessages = 30;
inline constexpr std::int32_t clanChatArchiveMaxMessages = 30;
inline constexpr std::int32_t chatSyncPeriod = 2;
inline constexpr const char* sqlDateTimeFormat = "%Y-%m-%d %H:%i:%s";
inline constexpr std::int32_t recoveryCodeExpiration = 300;
inline constexpr std::int32_t confirmationCodeExpiration = 300;
inline constexpr std::int32_t recoveryCodeLength = 6;

enum class ChatType : std::int32_t { global = 1, clan = 2 };
enum class ClanRank : std::int32_t { member = 0, leader = 1, coleader = 2 };
enum class ClanJoinType : std::int32_t { AnyoneCanJoin = 0, NotAcceptingNewMembers = -1, TakingJoinRequests = 1 };
enum class BattleType : std::int32_t { normal = 1, war = 2 };

/// The login answer.
struct InitializationData {
  std::int64_t accountID = 0;
  std::string password;
  bool operator==(const InitializationData&) const = default;
};

/// One roster player as the server holds it.
struct Player {
  Position id = Position::QB;
  std::int32_t level = 0;
  std::string name;
  std::int64_t databaseID = 0;
  DateTime boost;
  float speed = 0;
  DateTime trainingTime;
  bool isTraining = false;
  std::int32_t trainTime = 0;
  SkinColor skinColor = SkinColor::Light;
  bool operator==(const Player&) const = default;
};

/// The sync answer: the server's view of the player.
struct UserData {
  std::int64_t id = 0;
  std::string name = "User";
  std::int32_t diamonds = 0;
  std::int32_t trophies = 0;
  DateTime nowTime;  ///< the server's current time
  DateTime shield;
  std::int32_t xp = 0;
  std::int32_t level = 1;
  DateTime clanTimer;
  std::int64_t clanID = 0;    ///< 0 or below: in no clan
  std::int32_t clanRank = 0;  ///< a ClanRank value
  std::string email;
  std::vector<Player> players;
  bool operator==(const UserData&) const = default;
};

struct ClanMember {
  std::int64_t id = 0;
  std::string name = "User";
  std::int32_t level = 1;
  std::int32_t xp = 0;
  std::int32_t rank = 0;  ///< a ClanRank value
  std::int32_t trophies = 0;
  std::int32_t townHallLevel = 1;  ///< the order of the member list
  bool online = false;
  std::int64_t clanID = 0;
  std::int32_t clanRank = 0;
  std::int64_t warID = 0;  ///< below 0: not in a war
  std::int32_t warPos = 0;
  bool operator==(const ClanMember&) const = default;
};

struct Clan {
  std::int64_t id = 0;
  std::string name = "Clan";
  ClanJoinType joinType = ClanJoinType::AnyoneCanJoin;
  std::int32_t level = 1;
  std::int32_t xp = 0;
  std::int32_t rank = 0;
  std::int32_t trophies = 0;
  std::int32_t minTrophies = 0;
  std::int32_t pattern = 0;     ///< index into the pattern pictures (clan_look.h checks it)
  std::int32_t background = 0;  ///< index into the background pictures
  std::string patternColor;     ///< "RRGGBB"; "0" for the default
  std::string backgroundColor;
  std::vector<ClanMember> members;
  bool operator==(const Clan&) const = default;
};

struct ClansList {
  std::int32_t page = 1;
  std::int32_t pagesCount = 1;
  std::vector<Clan> clans;
  bool operator==(const ClansList&) const = default;
};

struct JoinRequest {
  std::int64_t id = 0;
  std::int64_t accountID = 0;
  std::string name;
  std::int32_t level = 1;
  std::int32_t trophies = 0;
  DateTime time;
  bool operator==(const JoinRequest&) const = default;
};

/// One chat message; ids increase with time.
struct CharMessage {
  std::int64_t id = 0;
  std::int64_t accountID = 0;
  std::string name;
  ChatType type = ChatType{0};
  std::int64_t globalID = 0;
  std::int64_t clanID = 0;
  std::string message;
  std::string color;
  std::string time;  ///< a date-time as text
  bool operator==(const CharMessage&) const = default;
};

/// Declared by the protocol; the client does not use it.
struct ServerPlayer {
  std::int32_t level = 0;
  std::int32_t speed = 0;
  std::int32_t trainCost = 0;
  std::int32_t trainTime = 0;
  std::int32_t gainedXp = 0;
  bool operator==(const ServerPlayer&) const = default;
};

/// Declared by the protocol; the client does not use it.
struct OpponentData {
  std::int64_t id = 0;
  std::vector<Player> buildings;
  bool operator==(const OpponentData&) const = default;
};

}  // namespace kx::realtime::Data

namespace kx {
// The names the enumerations travel by.
template <>
struct EnumTable<realtime::Data::ChatType> {
  using enum realtime::Data::ChatType;
  static constexpr EnumEntry<realtime::Data::ChatType> entries[] = {{global, "global"}, {clan, "clan"}};
};
template <>
struct EnumTable<realtime::Data::ClanRank> {
  using enum realtime::Data::ClanRank;
  static constexpr EnumEntry<realtime::Data::ClanRank> entries[] = {
      {member, "member"}, {leader, "leader"}, {coleader, "coleader"}};
};
template <>
struct EnumTable<realtime::Data::ClanJoinType> {
  using enum realtime::Data::ClanJoinType;
  static constexpr EnumEntry<realtime::Data::ClanJoinType> entries[] = {{AnyoneCanJoin, "AnyoneCanJoin"},
                                                                        {NotAcceptingNewMembers, "NotAcceptingNewMembers"},
                                                                        {TakingJoinRequests, "TakingJoinRequests"}};
};
template <>
struct EnumTable<realtime::Data::BattleType> {
  using enum realtime::Data::BattleType;
  static constexpr EnumEntry<realtime::Data::BattleType> entries[] = {{normal, "normal"}, {war, "war"}};
};
}  // namespace kx
